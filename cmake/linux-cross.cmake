# Cross build for another Linux architecture with Debian's cross compilers
# (g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf). Its one parameter is the
# target's GNU triple, PARITE_TARGET_TRIPLE; Debian's own tools name the rest.
if(NOT PARITE_TARGET_TRIPLE)
    message(FATAL_ERROR "The Linux cross build needs the target's GNU triple: -DPARITE_TARGET_TRIPLE=aarch64-linux-gnu")
endif()
# The compiler checks read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PARITE_TARGET_TRIPLE)

find_program(PARITE_CROSS_CXX ${PARITE_TARGET_TRIPLE}-g++)
if(NOT PARITE_CROSS_CXX)
    message(FATAL_ERROR "The ${PARITE_TARGET_TRIPLE} build needs ${PARITE_TARGET_TRIPLE}-g++: "
                        "install g++-${PARITE_TARGET_TRIPLE} (Debian, Ubuntu).")
endif()
set(CMAKE_CXX_COMPILER "${PARITE_CROSS_CXX}")

include("${CMAKE_CURRENT_LIST_DIR}/debian-target.cmake")
parite_debian_target(${PARITE_TARGET_TRIPLE} "${PARITE_CROSS_CXX}")
set(parite_debian_architecture ${parite_target_ARCH})

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${parite_target_GNU_CPU})

set(CMAKE_FIND_ROOT_PATH /usr/${PARITE_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
