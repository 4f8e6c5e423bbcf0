# Makes a fresh Wine prefix and starts Wine once in it, so that the tests do
# not pay for its first start. Takes WINE and PREFIX.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "WINEPREFIX=${PREFIX}" WINEDEBUG=-all "${WINE}" wineboot --init
    RESULT_VARIABLE result
)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "test setup: wineboot in ${PREFIX} failed: ${result}")
endif()
