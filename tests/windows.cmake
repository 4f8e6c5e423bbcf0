# Cross-builds parite.exe beside this build, as the windows-x86 preset does,
# and runs the table under Wine. Without the cross compiler or Wine the tests
# are reported skipped.
include("${PROJECT_SOURCE_DIR}/cmake/windows-x86-tools.cmake")
find_program(PARITE_MINGW_CXX ${windows_x86_tools}-g++)
find_program(PARITE_MINGW_OBJDUMP ${windows_x86_tools}-objdump)
find_program(PARITE_WINE wine)
find_program(PARITE_WINESERVER wineserver)

if(NOT PARITE_MINGW_CXX OR NOT PARITE_MINGW_OBJDUMP OR NOT PARITE_WINE OR NOT PARITE_WINESERVER)
    add_test(NAME Windows.UnderWine COMMAND "${CMAKE_COMMAND}" -E echo
             "SKIPPED: needs ${windows_x86_tools}-g++, ${windows_x86_tools}-objdump, wine and wineserver")
    set_tests_properties(Windows.UnderWine PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
    return()
endif()

include(ExternalProject)
set(windows_build "${CMAKE_CURRENT_BINARY_DIR}/windows-x86")
ExternalProject_Add(
    windows_build
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${windows_build}"
    CONFIGURE_COMMAND
        "${CMAKE_COMMAND}" --preset windows-x86 -S "${PROJECT_SOURCE_DIR}" -B "${windows_build}"
        "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${windows_build}/parite.exe"
)

set(wine_prefix "${CMAKE_CURRENT_BINARY_DIR}/wine-prefix")
add_test(NAME Windows.WinePrefix
         COMMAND "${CMAKE_COMMAND}" "-DWINE=${PARITE_WINE}" "-DPREFIX=${wine_prefix}"
                 -P "${CMAKE_CURRENT_SOURCE_DIR}/wine_prefix.cmake")
add_test(NAME Windows.WineServerStop COMMAND "${CMAKE_COMMAND}" -E env "WINEPREFIX=${wine_prefix}"
                                             "${PARITE_WINESERVER}" -k)
set_tests_properties(Windows.WinePrefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(Windows.WineServerStop PROPERTIES FIXTURES_CLEANUP wine)

add_executable(windows_test windows_test.cpp)
add_dependencies(windows_test windows_build)
target_link_libraries(windows_test PRIVATE terminal)
target_compile_definitions(windows_test PRIVATE PARITE_VERSION="${PROJECT_VERSION}")
gtest_discover_tests(
    windows_test
    EXTRA_ARGS "${PARITE_WINE}" "${windows_build}/parite.exe" "${PARITE_MINGW_OBJDUMP}" "${wine_prefix}"
    PROPERTIES FIXTURES_REQUIRED wine
)

parite_archive_name(${parite_windows_platform} windows_package)
set(windows_notes LISEZMOI.txt LICENSE.txt)
list(TRANSFORM windows_notes PREPEND "${windows_package}/")
add_test(
    NAME Package.Windows
    COMMAND "${CMAKE_COMMAND}" "-DBUILD=${windows_build}" "-DARCHIVE=${windows_package}.zip"
            "-DFILES=${windows_package}/parite.exe;${windows_notes}" "-DCRLF_FILES=${windows_notes}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/package.cmake"
)
