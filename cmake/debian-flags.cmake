# Debian's build flags, hardening included, exactly as dpkg-buildflags gives
# them to packages of the target's architecture: the one a cross toolchain
# file names, else this host's.
find_program(PARITE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT PARITE_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "The Debian package build needs dpkg-buildflags: install dpkg-dev (Debian, Ubuntu).")
endif()
if(NOT parite_debian_architecture)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE parite_debian_architecture
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                "DEB_HOST_ARCH=${parite_debian_architecture}" "${PARITE_DPKG_BUILDFLAGS}" --get ${kind}
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE debian_${kind}
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY
    )
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
