# Debian's build flags, hardening included, exactly as dpkg-buildflags gives
# them to packages.
find_program(PARITE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT PARITE_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "The Debian package build needs dpkg-buildflags: install dpkg-dev (Debian, Ubuntu).")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                "${PARITE_DPKG_BUILDFLAGS}" --get ${kind}
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE debian_${kind}
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY
    )
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
