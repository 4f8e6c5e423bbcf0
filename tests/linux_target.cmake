# Builds the Linux target's preset named by PARITE_TEST_LINUX_TARGET
# (linux-arm64, linux-armhf) beside this build, and points the host's tests
# at its executables, which binfmt_misc hands to qemu-user: the launcher's
# exec and the program's system("pause") run them as any other. Sets
# tested_build, tested_parite, tested_pause, tested_platform,
# tested_machine, tested_static_pie, tested_packs_relocations,
# tested_objdump and emulator;
# where the target cannot be built or run here, tested_build stays empty and
# a test says why the target's tests are skipped.
#
# It needs the target's g++ (g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf),
# dpkg-dev, qemu-user-static and binfmt-support, and binfmt_misc mounted with
# qemu's entry enabled:
#   [ -e /proc/sys/fs/binfmt_misc/register ] || sudo mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
#   sudo update-binfmts --enable qemu-aarch64 && sudo update-binfmts --enable qemu-arm
# Under the emulator the time limits are ten times longer (the 200 MB input
# takes about 30 s), and the cases that test qemu rather than the program
# are skipped with their reason: qemu's own "uncaught target signal" line
# for a signal that dumps core, and the host's first real-time signal
# delivered as one the target's C library keeps for itself. A signal the
# caller ignored and the program does not ignore itself (SIGHUP) is caught
# by qemu and reset by the host's exec, so there the ignored-signals check
# tries only SIGPIPE and SIGXFSZ; for the same reason the recording pause
# leaves out the host signals qemu maps the target's 32 and 33 onto
# (PAUSE_UNSEEN). Debian's armhf C library cannot link static-pie, so on
# armhf the static test's position-independence and relocation checks are
# skipped, with that reason. A test program runs by hand on the target's
# executables as on the host's, e.g. from build/test-linux-arm64:
#   tests/dialogue_test tests/linux-arm64/libexec/parite/parite
include("${PROJECT_SOURCE_DIR}/cmake/debian-target.cmake")
# The test presets inherit the target's triple from the block its own
# preset takes it from.
set(triple "${PARITE_TARGET_TRIPLE}")
if(NOT triple)
    message(FATAL_ERROR "PARITE_TEST_LINUX_TARGET needs the target's GNU triple too: -DPARITE_TARGET_TRIPLE=aarch64-linux-gnu")
endif()

set(tested_build "")
set(skipped_test Linux.${PARITE_TEST_LINUX_TARGET}.UnderQemu)
find_program(PARITE_TARGET_CXX ${triple}-g++)
if(NOT PARITE_TARGET_CXX)
    set(missing "${triple}-g++ (install g++-${triple})")
else()
    parite_debian_target(${triple} "${PARITE_TARGET_CXX}")
    # As Debian's qemu-user-static and systemd-binfmt name the entry.
    set(binfmt_misc /proc/sys/fs/binfmt_misc)
    set(entry "${binfmt_misc}/qemu-${parite_target_GNU_CPU}")
    set(missing "")
    if(EXISTS "${binfmt_misc}/status" AND EXISTS "${entry}")
        file(STRINGS "${binfmt_misc}/status" status LIMIT_COUNT 1)
        file(STRINGS "${entry}" entry_status LIMIT_COUNT 1)
    endif()
    if(NOT status STREQUAL "enabled" OR NOT entry_status STREQUAL "enabled")
        set(missing "${entry} enabled (install qemu-user-static and binfmt-support, mount binfmt_misc "
                    "on ${binfmt_misc}, then update-binfmts --enable qemu-${parite_target_GNU_CPU})")
        string(CONCAT missing ${missing})
    endif()
endif()
if(missing)
    message(STATUS "Tests: the ${PARITE_TEST_LINUX_TARGET} tests are skipped, they need ${missing}")
    parite_test_needs(${skipped_test} "${missing}")
    return()
endif()

include(ExternalProject)
set(tested_build "${CMAKE_CURRENT_BINARY_DIR}/${PARITE_TEST_LINUX_TARGET}")
# The target's build has this one's layout (cmake/install.cmake).
set(tested_parite "${tested_build}/${parite_tools_dir}/parite")
set(tested_pause "${tested_build}/${parite_tools_dir}/pause")
parite_platform(${parite_target_GNU_CPU} ${parite_target_ARCH} tested_platform)
set(emulator qemu-${parite_target_GNU_CPU})
find_program(PARITE_TARGET_OBJDUMP ${triple}-objdump REQUIRED) # binutils-${triple}, which g++-${triple} brings
set(tested_objdump "${PARITE_TARGET_OBJDUMP}")
set(tested_machine EM_AARCH64)
if(parite_target_GNU_CPU STREQUAL "arm")
    set(tested_machine EM_ARM)
endif()
# Whether the target's toolchain links static-pie, as cmake/static.cmake
# asks it (Debian's armhf C library cannot).
set(probe "${CMAKE_CURRENT_BINARY_DIR}/static_pie_probe")
file(WRITE "${probe}.cpp" "int main() { return 0; }\n")
execute_process(COMMAND "${PARITE_TARGET_CXX}" -fPIE -static-pie "${probe}.cpp" -o "${probe}"
                RESULT_VARIABLE probe_status OUTPUT_QUIET ERROR_QUIET)
set(tested_static_pie OFF)
set(tested_packs_relocations OFF)
if(probe_status EQUAL 0)
    set(tested_static_pie ON)
    # And whether its linker packs their relocations, as cmake/static.cmake
    # asks it (the linker only warns about an option it does not know).
    execute_process(COMMAND "${PARITE_TARGET_CXX}" -fPIE -static-pie -Wl,--fatal-warnings -Wl,-z,pack-relative-relocs
                            "${probe}.cpp" -o "${probe}" RESULT_VARIABLE probe_status OUTPUT_QUIET ERROR_QUIET)
    if(probe_status EQUAL 0)
        set(tested_packs_relocations ON)
    endif()
endif()
ExternalProject_Add(
    linux_target_build
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${tested_build}"
    # The host's compiler flags are not for the cross compiler.
    CONFIGURE_COMMAND
        "${CMAKE_COMMAND}" -E env --unset=CPPFLAGS --unset=CXXFLAGS --unset=LDFLAGS "${CMAKE_COMMAND}" --preset
        ${PARITE_TEST_LINUX_TARGET} -S "${PROJECT_SOURCE_DIR}" -B "${tested_build}"
        "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${tested_parite}" "${tested_pause}"
)
