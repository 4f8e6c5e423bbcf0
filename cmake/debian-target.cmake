# Debian's names for the Linux target of a GNU triple, from dpkg-architecture:
# parite_target_ARCH, its architecture (arm64, armhf), and
# parite_target_GNU_CPU, its processor (aarch64, arm). dpkg-architecture
# checks the triple against the compiler named by CC.
function(parite_debian_target triple compiler)
    foreach(name ARCH GNU_CPU)
        execute_process(
            COMMAND "${CMAKE_COMMAND}" -E env "CC=${compiler}" dpkg-architecture -t "${triple}" -q DEB_HOST_${name}
            OUTPUT_VARIABLE value
            OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY
        )
        set(parite_target_${name} "${value}" PARENT_SCOPE)
    endforeach()
endfunction()
