# The release archive's name, one formula for the packaging and its tests:
# parite-<version>-<platform>.
set(parite_windows_platform windows-x86)
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" parite_host_platform)
if(WIN32)
    set(parite_host_platform ${parite_windows_platform})
endif()

function(parite_archive_name platform result)
    set(${result} "${PROJECT_NAME}-${PROJECT_VERSION}-${platform}" PARENT_SCOPE)
endfunction()
