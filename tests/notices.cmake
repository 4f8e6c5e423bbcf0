# Reads in the executables' own bytes which runtime libraries they hold and
# checks that each one's licence files are shipped with them: a library
# linked in statically leaves strings of its own code, one linked
# dynamically none. winpthreads, which the win32 thread model keeps out,
# has no licence shipped: linked in, it fails the test.
# Takes EXECUTABLES (a list) and LICENSES, the folder shipped beside them.
cmake_minimum_required(VERSION 3.25)

# Each row: the library; a string only its code holds; its licence files.
set(rows
    "the GNU C Library|Fatal glibc error|LGPL-2.1.txt,glibc-copyright.txt,glibc-source-offer.txt"
    "libstdc++|St9exception|GPL-3.txt,GCC-exception-3.1.txt"
    "the MinGW-w64 runtime|Mingw-w64 runtime failure|MinGW-w64-runtime.txt"
    "winpthreads|mingw-w64-libraries/winpthreads|winpthreads.txt"
)

set(faults "")
foreach(executable IN LISTS EXECUTABLES)
    if(NOT EXISTS "${executable}")
        message(FATAL_ERROR "test setup: no ${executable}")
    endif()
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 library)
        list(GET row 1 mark)
        list(GET row 2 licenses)
        file(STRINGS "${executable}" found LIMIT_COUNT 1 REGEX "${mark}")
        if(NOT found)
            continue()
        endif()
        string(REPLACE "," ";" licenses "${licenses}")
        foreach(license IN LISTS licenses)
            if(NOT EXISTS "${LICENSES}/${license}")
                string(APPEND faults "${executable} holds ${library}, but ${LICENSES} has no ${license}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "${faults}")
endif()
