# Builds the release archive of one build folder with CPack and checks that
# it holds exactly the expected files. Takes BUILD, ARCHIVE and FILES (a list).
execute_process(COMMAND cpack WORKING_DIRECTORY "${BUILD}" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack in ${BUILD} failed: ${result}")
endif()

execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar tf "${BUILD}/packages/${ARCHIVE}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result
)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot list ${ARCHIVE}: ${result}")
endif()

string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$")
list(SORT entries)
list(SORT FILES)
if(NOT entries STREQUAL FILES)
    message(FATAL_ERROR "${ARCHIVE} holds\n  ${entries}\nexpected\n  ${FILES}")
endif()
