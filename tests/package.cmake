# Builds the release archive of one build folder with CPack and checks that
# it holds exactly the expected files, and that the CRLF ones end each line
# with CR LF. Takes BUILD, ARCHIVE, FILES and CRLF_FILES (lists).
execute_process(COMMAND cpack WORKING_DIRECTORY "${BUILD}" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack in ${BUILD} failed: ${result}")
endif()

set(unpacked "${BUILD}/packages/unpacked")
file(REMOVE_RECURSE "${unpacked}")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar xvf "${BUILD}/packages/${ARCHIVE}"
    WORKING_DIRECTORY "${unpacked}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing
    RESULT_VARIABLE result
)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${ARCHIVE}: ${result}")
endif()

string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REGEX REPLACE "(^|\n)x " "\\1" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$")
list(SORT entries)
list(SORT FILES)
if(NOT entries STREQUAL FILES)
    message(FATAL_ERROR "${ARCHIVE} holds\n  ${entries}\nexpected\n  ${FILES}")
endif()

# Byte by byte, since file(READ) in text mode drops carriage returns.
foreach(name IN LISTS CRLF_FILES)
    file(READ "${unpacked}/${name}" bytes HEX)
    string(REGEX REPLACE "(..)" " \\1" bytes "${bytes}")
    string(REPLACE " 0d 0a" "" without_crlf "${bytes}")
    string(FIND "${without_crlf}" " 0a" bare_line_feed)
    if(bytes STREQUAL "" OR NOT bare_line_feed EQUAL -1)
        message(FATAL_ERROR "${name} in ${ARCHIVE} does not end every line with CR LF")
    endif()
endforeach()
