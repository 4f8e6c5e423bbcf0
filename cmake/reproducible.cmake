# The same sources give the same bytes wherever they are checked out: no
# build path in the objects (so none in a build id either), and no link time
# in a Windows executable.
if(parite_cxx_style STREQUAL "gnu")
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
endif()
if(MINGW)
    add_link_options(-Wl,--no-insert-timestamp)
endif()
