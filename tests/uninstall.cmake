# Installs the build into PREFIX, which already holds a file of the user's
# own in bin/ and an empty folder of theirs on the way to the manual, then
# builds the 'uninstall' target and checks that exactly what was there is
# left. Takes BUILD and PREFIX.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed: ${result}\n${output}")
    endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
file(WRITE "${PREFIX}/bin/own tool" "")
file(MAKE_DIRECTORY "${PREFIX}/share/man")
run("${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}")
run("${CMAKE_COMMAND}" --build "${BUILD}" --target uninstall)

file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT left)
set(there "bin;bin/own tool;share;share/man")
if(NOT left STREQUAL there)
    message(FATAL_ERROR "after uninstall, ${PREFIX} holds\n  ${left}\nexpected\n  ${there}")
endif()
