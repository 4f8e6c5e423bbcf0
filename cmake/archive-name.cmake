# The release packages' names, one formula each for the packaging and its
# tests: parite-<version>-<platform> for the archives, and Debian's own
# parite_<version>_<architecture> for the .deb.
set(parite_windows_platform windows-x86)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" parite_host_platform)

function(parite_archive_name platform result)
    set(${result} "${PROJECT_NAME}-${PROJECT_VERSION}-${platform}" PARENT_SCOPE)
endfunction()

function(parite_debian_architecture result)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${result} "${architecture}" PARENT_SCOPE)
endfunction()

function(parite_debian_name architecture result)
    set(${result} "${PROJECT_NAME}_${PROJECT_VERSION}_${architecture}" PARENT_SCOPE)
endfunction()
