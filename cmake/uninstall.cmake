# 'uninstall' takes back what the last 'cmake --install' of this build put
# in place: the files install_manifest.txt lists, then the folders that
# install made, once they are empty; a folder that was there before stays.
# Included before any other install rule, with parite_install_folders
# naming every folder the install puts files in.
set(parite_new_folders "${PROJECT_BINARY_DIR}/install_folders.txt")
install(CODE "set(parite_folders [==[${parite_install_folders}]==])\nset(parite_noted [==[${parite_new_folders}]==])")
install(
    CODE [==[
    # Nothing is in place yet: each missing folder on the way to one of ours
    # is the install's own.
    file(WRITE "${parite_noted}" "")
    foreach(folder IN LISTS parite_folders)
        if(NOT IS_ABSOLUTE "${folder}")
            set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
        endif()
        set(folder "$ENV{DESTDIR}${folder}")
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
