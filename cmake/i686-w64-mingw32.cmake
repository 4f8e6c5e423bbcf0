# Cross build for 32-bit Windows with MinGW-w64.
include("${CMAKE_CURRENT_LIST_DIR}/windows-x86-tools.cmake")

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

# The win32 thread model's compiler: the posix one links winpthreads in,
# whose licence the zip does not carry (packaging/licenses/NOTICE.txt).
find_program(PARITE_MINGW_CXX NAMES ${windows_x86_tools}-g++-win32 ${windows_x86_tools}-g++)
find_program(PARITE_MINGW_WINDRES ${windows_x86_tools}-windres)
if(NOT PARITE_MINGW_CXX OR NOT PARITE_MINGW_WINDRES)
    message(FATAL_ERROR "The Windows build needs ${windows_x86_tools}-g++-win32 and -windres: "
                        "install g++-mingw-w64-i686-win32 (Debian, Ubuntu).")
endif()
execute_process(COMMAND "${PARITE_MINGW_CXX}" -v ERROR_VARIABLE parite_mingw_about OUTPUT_QUIET)
if(NOT parite_mingw_about MATCHES "\nThread model: win32\n")
    message(FATAL_ERROR "${PARITE_MINGW_CXX} has another thread model than win32, and would link in winpthreads: "
                        "install g++-mingw-w64-i686-win32 (Debian, Ubuntu).")
endif()
set(CMAKE_CXX_COMPILER "${PARITE_MINGW_CXX}")
set(CMAKE_RC_COMPILER "${PARITE_MINGW_WINDRES}")

set(CMAKE_FIND_ROOT_PATH /usr/${windows_x86_tools})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
