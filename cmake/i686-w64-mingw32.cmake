# Cross build for 32-bit Windows with MinGW-w64.
include("${CMAKE_CURRENT_LIST_DIR}/windows-x86-tools.cmake")

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_CXX_COMPILER ${windows_x86_tools}-g++)
set(CMAKE_RC_COMPILER ${windows_x86_tools}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${windows_x86_tools})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
