# The same sources give the same bytes wherever they are checked out and
# built: with PARITE_MAP_SOURCE_PATHS, neither the source folder's path nor
# the build folder's goes into the objects (so none into a build id
# either); and no link time goes into a Windows executable. Only the
# release presets map the paths: a distribution's build keeps them, for
# its debug tools to find the sources (debugedit, find-debuginfo), or maps
# them with flags of its own. Each folder is mapped by the path CMake was given
# and by its real one, which the compiler sees where a link leads there.
# The build folder's maps come last, so that GCC and clang, which take the
# last map that fits, use them for a build folder inside the sources too.
function(parite_map_folder folder name)
    add_compile_options("-ffile-prefix-map=${folder}=${name}")
    file(REAL_PATH "${folder}" real_folder)
    if(NOT real_folder STREQUAL folder)
        add_compile_options("-ffile-prefix-map=${real_folder}=${name}")
    endif()
endfunction()

if(parite_cxx_style STREQUAL "gnu" AND PARITE_MAP_SOURCE_PATHS)
    parite_map_folder("${PROJECT_SOURCE_DIR}" .)
    parite_map_folder("${PROJECT_BINARY_DIR}" build)
endif()
if(MINGW)
    add_link_options(-Wl,--no-insert-timestamp)
endif()
