# Run as a script by the 'uninstall' target: removes the files that the last
# 'cmake --install' of this build put in place (MANIFEST, its
# install_manifest.txt), then each folder of theirs that this leaves empty,
# up to but not including the install prefix.
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} does not exist; it is written by cmake --install")
endif()
file(STRINGS "${MANIFEST}" files)

# The prefix: the deepest folder that holds every file, as the files always
# span bin/ and libexec/.
list(GET files 0 prefix)
foreach(path IN LISTS files)
    string(FIND "${path}" "${prefix}/" at)
    while(NOT at EQUAL 0)
        get_filename_component(prefix "${prefix}" DIRECTORY)
        string(FIND "${path}" "${prefix}/" at)
    endwhile()
endforeach()

foreach(path IN LISTS files)
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        message(STATUS "Removing: ${path}")
        file(REMOVE "${path}")
    endif()
    # rmdir removes a folder only when it is empty, which ends the climb.
    get_filename_component(folder "${path}" DIRECTORY)
    while(NOT folder STREQUAL prefix)
        execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE result ERROR_QUIET)
        if(NOT result EQUAL 0)
            break()
        endif()
        message(STATUS "Removed empty folder: ${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
file(REMOVE "${MANIFEST}")
