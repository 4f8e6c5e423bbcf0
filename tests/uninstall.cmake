# Installs the build into PREFIX, which already holds a file of the user's
# own in bin/, then builds the 'uninstall' target and checks that exactly the
# user's file and its folder are left. Takes BUILD and PREFIX.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed: ${result}\n${output}")
    endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
file(WRITE "${PREFIX}/bin/own tool" "")
run("${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}")
run("${CMAKE_COMMAND}" --build "${BUILD}" --target uninstall)

file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT left)
if(NOT left STREQUAL "bin;bin/own tool")
    message(FATAL_ERROR "after uninstall, ${PREFIX} holds\n  ${left}\nexpected\n  bin;bin/own tool")
endif()
