# The release packages' names, one formula each for the packaging and its
# tests: parite-<version>-<platform> for the archives, and Debian's own
# parite_<version>_<architecture> for the .deb, the architecture a Debian
# build's parite_debian_architecture (cmake/debian-flags.cmake).
set(parite_windows_platform windows-x86)

# An archive is named by its system and its processor as uname -m gives it
# (linux-x86_64, linux-aarch64); 32-bit ARM by its Debian architecture
# (armhf) instead, since "arm" alone also names boards it does not run on.
function(parite_platform processor architecture result)
    if(processor STREQUAL "arm")
        set(processor "${architecture}")
    endif()
    string(TOLOWER "${CMAKE_SYSTEM_NAME}-${processor}" platform)
    set(${result} "${platform}" PARENT_SCOPE)
endfunction()
# A cross toolchain file names its target's Debian architecture; a native
# build needs none for its name.
if(NOT DEFINED parite_debian_architecture)
    set(parite_debian_architecture "")
endif()
parite_platform("${CMAKE_SYSTEM_PROCESSOR}" "${parite_debian_architecture}" parite_host_platform)

function(parite_archive_name platform result)
    set(${result} "${PROJECT_NAME}-${PARITE_VERSION}-${platform}" PARENT_SCOPE)
endfunction()

function(parite_debian_name result)
    set(${result} "${PROJECT_NAME}_${PARITE_VERSION}_${parite_debian_architecture}" PARENT_SCOPE)
endfunction()
