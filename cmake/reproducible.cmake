# The same sources give the same bytes wherever they are checked out and
# built: neither the source folder's path nor the build folder's goes into
# the objects (so none into a build id either), and no link time into a
# Windows executable. The build folder's map comes last, so that GCC and
# clang, which take the last map that fits, use it for a build folder inside
# the sources too.
if(parite_cxx_style STREQUAL "gnu")
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()
if(MINGW)
    add_link_options(-Wl,--no-insert-timestamp)
endif()
