# 'uninstall' takes back what the last 'cmake --install' of this build put
# in place: the files install_manifest.txt lists, then the folders that
# install made, once they are empty; a folder that was there before stays.
# Included before any other install rule, with parite_install_folders
# naming every folder the install puts files in.
set(parite_new_folders "${PROJECT_BINARY_DIR}/install_folders.txt")
install(CODE "set(parite_folders [==[${parite_install_folders}]==])\nset(parite_noted [==[${parite_new_folders}]==])")
install(
    CODE [==[
    # install_manifest.txt is one path a line and CMake's lists split at
    # ';': a prefix holding either would have 'uninstall' take the pieces
    # for files of their own.
    if("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "[\n;]")
        message(FATAL_ERROR "Cannot install into a folder whose path holds a line break or a ';': "
                            "'uninstall' could not tell its files apart. Choose another --prefix.")
    endif()
    # The launcher puts its folder on PATH, which a ':' would split.
    if(CMAKE_INSTALL_PREFIX MATCHES ":")
        message(FATAL_ERROR "Cannot install into a folder whose path holds a ':': "
                            "PATH would split there and the pause not be found. Choose another --prefix.")
    endif()
    # file(INSTALL) takes a '\' for a '/': pf\b would be pf/b.
    if(CMAKE_INSTALL_PREFIX MATCHES "\\\\")
        message(FATAL_ERROR "Cannot install into a folder whose path holds a '\\': CMake takes it for a '/' "
                            "and would install elsewhere. Choose another --prefix.")
    endif()
    # CMake takes a relative DESTDIR from the working folder, but writes
    # the manifest without it: 'uninstall', which runs elsewhere, could not
    # find the files again.
    if(NOT "$ENV{DESTDIR}" STREQUAL "" AND NOT IS_ABSOLUTE "$ENV{DESTDIR}")
        message(FATAL_ERROR "DESTDIR=$ENV{DESTDIR} is a relative path, which 'uninstall' could not follow "
                            "from the build folder. Give it absolute, e.g. DESTDIR=\"$PWD/$ENV{DESTDIR}\".")
    endif()
    # A relative prefix is taken from the working folder, as CMake takes
    # it for the manifest: 'uninstall' runs elsewhere.
    get_filename_component(CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    # A DESTDIR written with a trailing '/' or doubled ones is the same
    # tree; noted with single ones, as CMake writes the manifest's paths,
    # uninstall.sh finds them all inside it.
    string(REGEX REPLACE "/+" "/" parite_destdir "$ENV{DESTDIR}")
    string(REGEX REPLACE "/$" "" parite_destdir "${parite_destdir}")
    string(REGEX REPLACE "/+" "/" parite_root "${parite_destdir}${CMAKE_INSTALL_PREFIX}")
    # The noted file starts with the tree it is about, then the DESTDIR the
    # manifest's paths are under. Installed again into the same tree, the
    # folders the first install made are still its own.
    set(parite_earlier "")
    if(EXISTS "${parite_noted}")
        file(READ "${parite_noted}" parite_earlier)
        if(NOT parite_earlier MATCHES "^([^\n]*)\n[^\n]*\n(.*)$" OR NOT CMAKE_MATCH_1 STREQUAL parite_root)
            set(CMAKE_MATCH_2 "")
        endif()
        set(parite_earlier "${CMAKE_MATCH_2}")
    endif()
    # Nothing is in place yet: each missing folder on the way to one of ours
    # is the install's own.
    file(WRITE "${parite_noted}" "${parite_root}\n${parite_destdir}\n${parite_earlier}")
    foreach(folder IN LISTS parite_folders)
        if(NOT IS_ABSOLUTE "${folder}")
            set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
        endif()
        string(REGEX REPLACE "/+" "/" folder "${parite_destdir}${folder}")
        while(NOT folder STREQUAL "" AND NOT IS_DIRECTORY "${folder}")
            file(APPEND "${parite_noted}" "${folder}\n")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endforeach()
]==]
)

# CMake refuses every custom target in a build folder whose path holds a
# "#"; such a build still builds, installs and packages.
if(PROJECT_BINARY_DIR MATCHES "#")
    message(STATUS "No 'uninstall' target: the build folder's path holds a '#'")
    return()
endif()
add_custom_target(
    uninstall
    COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/uninstall.sh" "${PROJECT_BINARY_DIR}/install_manifest.txt"
            "${parite_new_folders}"
    VERBATIM
)
