# Debian's names for the Linux target of a GNU triple, from dpkg-architecture:
# parite_target_ARCH, its architecture (arm64, armhf), and
# parite_target_GNU_CPU, its processor (aarch64, arm). dpkg-architecture
# checks the triple against the compiler named by CC.
function(parite_debian_target triple compiler)
    find_program(PARITE_DPKG_ARCHITECTURE dpkg-architecture)
    if(NOT PARITE_DPKG_ARCHITECTURE)
        message(FATAL_ERROR "The ${triple} build needs dpkg-architecture: install dpkg-dev (Debian, Ubuntu).")
    endif()
    foreach(name ARCH GNU_CPU)
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -E env "CC=${compiler}" "${PARITE_DPKG_ARCHITECTURE}" -t "${triple}" -q
                    DEB_HOST_${name}
            OUTPUT_VARIABLE value
            OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY
        )
        set(parite_target_${name} "${value}" PARENT_SCOPE)
    endforeach()
endfunction()
