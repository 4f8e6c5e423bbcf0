# Configures the project with one tool taken away at a time, or one that
# will not do given in its place, and checks that the configure names the
# Debian package that brings the right one. A tool is taken
# away by a PATH of links to every program but it, and by keeping find_*
# off CMake's own system folders, where it would still be.
# Takes SOURCE (the project) and GTEST (GTest_DIR).
cmake_minimum_required(VERSION 3.25) # empty fields in the rows are kept

# Each row: a name; the programs taken away; the configure's arguments; the
# Debian package its message must name; whether the configure then stops (1)
# or goes on (0).
set(rows
    "compiler|c++,g++,clang++||g++|1"
    "clang|clang++|-DCMAKE_CXX_COMPILER=clang++|clang|1"
    "make|make,gmake||make|1"
    "clang_tidy|clang-tidy|-DCMAKE_CXX_CLANG_TIDY=clang-tidy|clang-tidy|1"
    "dpkg_buildflags|dpkg-buildflags|-DPARITE_DEBIAN=ON,-DPARITE_STATIC=OFF|dpkg-dev|1"
    "dpkg_query|dpkg-query|-DPARITE_STATIC=ON|libc6-dev|1"
    "valgrind|valgrind|-DPARITE_DEVELOPER_MODE=ON,-DPARITE_MEMCHECK=ON|valgrind|1"
    "googletest||-DPARITE_DEVELOPER_MODE=ON,-DGTest_DIR=GTest_DIR-NOTFOUND|libgtest-dev|1"
    "man|man|-DPARITE_DEVELOPER_MODE=ON|man-db|0"
    "mingw|i686-w64-mingw32-g++,i686-w64-mingw32-g++-win32|-DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/i686-w64-mingw32.cmake|g++-mingw-w64-i686-win32|1"
    "mingw_posix||-DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/i686-w64-mingw32.cmake,-DPARITE_MINGW_CXX=i686-w64-mingw32-g++-posix|g++-mingw-w64-i686-win32|1"
)

# The links are in a plainly named folder: CMake's Makefiles cannot run a make
# program whose path holds a space.
execute_process(COMMAND mktemp -d /tmp/parite-missing-tools.XXXXXX OUTPUT_VARIABLE WORK
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# Links to every program on PATH, made by sh: a CMake list cannot hold names
# such as "[".
file(MAKE_DIRECTORY "${WORK}/all")
execute_process(
    COMMAND sh -c [[
        IFS=:
        for folder in $PATH; do
            for program in "$folder"/*; do
                name=${program##*/}
                [ -e "$1/$name" ] || [ -L "$1/$name" ] || ln -s "$program" "$1/$name" || exit
            done
        done]] sh "${WORK}/all"
    COMMAND_ERROR_IS_FATAL ANY
)
set(faults "")
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 name)
    list(GET row 1 hidden)
    list(GET row 2 arguments)
    list(GET row 3 package)
    list(GET row 4 stops)
    string(REPLACE "," ";" hidden "${hidden}")
    string(REPLACE "," ";" arguments "${arguments}")

    set(programs "${WORK}/${name}/programs")
    file(COPY "${WORK}/all/" DESTINATION "${programs}")
    foreach(program IN LISTS hidden)
        file(REMOVE "${programs}/${program}")
    endforeach()

    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env "PATH=${programs}" --unset=CXX --unset=CMAKE_GENERATOR
                "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/${name}/build" -G "Unix Makefiles"
                -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF "-DGTest_DIR=${GTEST}" -DPARITE_TEST_WINDOWS=OFF ${arguments}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output
        RESULT_VARIABLE result
    )
    string(REGEX REPLACE "\n +" " " output "${output}") # CMake wraps its errors
    # "install" before the package's name, as a word of its own: the tool's
    # own name is in CMake's messages too.
    string(REGEX REPLACE "([+.])" "\\\\\\1" pattern "${package}")
    if(NOT output MATCHES "install ${pattern}([^-+.a-z0-9]|$)")
        list(APPEND faults "${name}: the package ${package} is not named in:\n${output}")
    endif()
    if((stops AND result EQUAL 0) OR (NOT stops AND NOT result EQUAL 0))
        list(APPEND faults "${name}: the configure gave ${result}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "${faults}")
endif()
