# Makes a fresh Wine prefix and starts Wine once in it, so that the tests do
# not pay for its first start. Takes WINE, WINESERVER, PREFIX and TMP, the
# TMPDIR Wine's server makes its folder in. winemenubuilder is kept
# off, here and wherever the tests run Wine: it writes menus and file types
# into the user's HOME. Wine runs here with a fresh HOME of its own, which
# must stay empty.
file(REMOVE_RECURSE "${PREFIX}" "${PREFIX}-home" "${TMP}")
file(MAKE_DIRECTORY "${PREFIX}-home" "${TMP}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "WINEPREFIX=${PREFIX}" "HOME=${PREFIX}-home" "TMPDIR=${TMP}" WINEDEBUG=-all
            WINEDLLOVERRIDES=winemenubuilder.exe=d "${WINE}" wineboot --init
    RESULT_VARIABLE result
)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "test setup: wineboot in ${PREFIX} failed: ${result}")
endif()
# wineboot returns before the programs it started have ended.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "WINEPREFIX=${PREFIX}" "HOME=${PREFIX}-home" "TMPDIR=${TMP}"
                        "${WINESERVER}" -w)
file(GLOB_RECURSE written LIST_DIRECTORIES true "${PREFIX}-home/*")
if(written)
    list(JOIN written "\n  " written)
    message(FATAL_ERROR "Wine wrote into HOME:\n  ${written}")
endif()
