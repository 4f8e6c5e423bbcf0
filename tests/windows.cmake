# Cross-builds parite.exe beside this build, as the windows-x86 preset does
# with the tests a Windows host runs, and runs those and the whole table
# under Wine. Without the cross compiler or Wine a test says so and fails in
# developer mode, which needs them; elsewhere it is skipped.
include("${PROJECT_SOURCE_DIR}/cmake/windows-x86-tools.cmake")
find_program(PARITE_MINGW_CXX ${windows_x86_tools}-g++)
find_program(PARITE_MINGW_OBJDUMP ${windows_x86_tools}-objdump)
find_program(PARITE_WINE wine)
find_program(PARITE_WINESERVER wineserver)

set(missing "")
if(NOT PARITE_MINGW_CXX OR NOT PARITE_MINGW_OBJDUMP)
    list(APPEND missing "${windows_x86_tools}-g++ and -objdump (install g++-mingw-w64-i686)")
endif()
if(NOT PARITE_WINE OR NOT PARITE_WINESERVER)
    list(APPEND missing "wine and wineserver (install wine and wine32:i386)")
endif()
if(missing)
    list(JOIN missing "; " missing)
    if(PARITE_DEVELOPER_MODE)
        message(STATUS "Tests: the Windows tests fail, they need ${missing}")
        parite_test_needs(Windows.UnderWine "${missing}" REQUIRED)
    else()
        message(STATUS "Tests: the Windows tests are skipped, they need ${missing}")
        parite_test_needs(Windows.UnderWine "${missing}")
    endif()
    return()
endif()

include(ExternalProject)
set(windows_build "${CMAKE_CURRENT_BINARY_DIR}/windows-x86")
ExternalProject_Add(
    windows_build
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${windows_build}"
    # The host's compiler flags are not for the cross compiler.
    CONFIGURE_COMMAND
        "${CMAKE_COMMAND}" -E env --unset=CPPFLAGS --unset=CXXFLAGS --unset=LDFLAGS --unset=RCFLAGS
        "${CMAKE_COMMAND}" --preset windows-x86 -S "${PROJECT_SOURCE_DIR}" -B "${windows_build}"
        "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}" -DPARITE_DEVELOPER_MODE=ON
        "-DCMAKE_CROSSCOMPILING_EMULATOR=${PARITE_WINE}"
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${windows_build}/parite.exe"
)

set(wine_prefix "${CMAKE_CURRENT_BINARY_DIR}/wine-prefix")
# Wine's server makes its folder (wine-XXXXXX) in TMPDIR, /tmp by default:
# every Wine the tests run has this one, which goes with the server.
set(wine_tmp "${wine_prefix}-tmp")
add_test(NAME Windows.WinePrefix
         COMMAND "${CMAKE_COMMAND}" "-DWINE=${PARITE_WINE}" "-DWINESERVER=${PARITE_WINESERVER}"
                 "-DPREFIX=${wine_prefix}" "-DTMP=${wine_tmp}"
                 -P "${CMAKE_CURRENT_SOURCE_DIR}/wine_prefix.cmake")
# Stops the prefix's server if it still runs (-k fails when it has already
# gone), waits until it has, then removes its folder.
add_test(NAME Windows.WineServerStop
         COMMAND "${CMAKE_COMMAND}" -E env "WINEPREFIX=${wine_prefix}" "TMPDIR=${wine_tmp}"
                 sh -c [["$0" -k 2>/dev/null; "$0" -w && rm -rf "$TMPDIR"]] "${PARITE_WINESERVER}")
set_tests_properties(Windows.WinePrefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(Windows.WineServerStop PROPERTIES FIXTURES_CLEANUP wine)

# The tests a Windows host runs, here under Wine.
add_test(NAME Windows.HostTests
         COMMAND "${CMAKE_COMMAND}" -E env "WINEPREFIX=${wine_prefix}" "TMPDIR=${wine_tmp}" WINEDEBUG=-all
                 WINEDLLOVERRIDES=winemenubuilder.exe=d "${CMAKE_CTEST_COMMAND}" --test-dir "${windows_build}" --output-on-failure --no-tests=error)
set_tests_properties(Windows.HostTests PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)

add_executable(windows_test windows_test.cpp)
add_dependencies(windows_test windows_build)
target_link_libraries(windows_test PRIVATE terminal)
target_compile_definitions(
    windows_test PRIVATE PARITE_VERSION="${PARITE_VERSION}" PARITE_COPYRIGHT_FR="${PARITE_COPYRIGHT_FR}"
                         PARITE_FRENCH_DESCRIPTION="${PARITE_FRENCH_DESCRIPTION}"
)
gtest_discover_tests(
    windows_test NO_PRETTY_VALUES
    EXTRA_ARGS "${PARITE_WINE}" "${windows_build}/parite.exe" "${PARITE_MINGW_OBJDUMP}" "${wine_prefix}"
    PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "TMPDIR=${wine_tmp}"
)

parite_archive_name(${parite_windows_platform} windows_package)
set(windows_notes LISEZMOI.txt LICENSE.txt licenses/NOTICE.txt licenses/GPL-3.txt licenses/GCC-exception-3.1.txt
                  licenses/MinGW-w64-runtime.txt)
list(TRANSFORM windows_notes PREPEND "${windows_package}/")
add_test(
    NAME Package.Windows
    COMMAND "${CMAKE_COMMAND}" "-DBUILD=${windows_build}" "-DARCHIVE=${windows_package}.zip"
            "-DFILES=${windows_package}/parite.exe;${windows_notes}" "-DCRLF_FILES=${windows_notes}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/package.cmake"
)

# The licences in the zip are those of what parite.exe links in.
add_test(NAME Windows.LicencesOfWhatIsLinkedIn
         COMMAND "${CMAKE_COMMAND}" "-DEXECUTABLES=${windows_build}/parite.exe" "-DLICENSES=${windows_build}/licenses"
                 -P "${CMAKE_CURRENT_SOURCE_DIR}/notices.cmake")
