# The packages' version orders as dpkg and rpm both see it: the tagged
# release below every later commit's snapshot, a snapshot below a later
# one, and all of them below the next release. VERSION is the build's
# version, RELEASE the project's (the tag's, without its v); the list
# holds VERSION among versions made the same way, in the order they must
# sort. Takes VERSION and RELEASE.
set(digits "[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]")
if(VERSION STREQUAL RELEASE)
    set(ordered "${RELEASE}" "${RELEASE}.git20000101000000.0000000")
elseif(VERSION MATCHES "^(.*)\\.git(${digits})\\.[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$"
       AND CMAKE_MATCH_1 STREQUAL RELEASE)
    math(EXPR later "${CMAKE_MATCH_2} + 1")
    set(ordered "${RELEASE}" "${VERSION}" "${RELEASE}.git${later}.0000000")
else()
    message(FATAL_ERROR "${VERSION} is neither ${RELEASE} nor ${RELEASE}.gitYYYYMMDDhhmmss.HASH")
endif()
string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" "\\3" patch "${RELEASE}")
math(EXPR patch "${patch} + 1")
string(REGEX REPLACE "[0-9]+$" "${patch}" next "${RELEASE}")
list(APPEND ordered "${next}")

set(failures "")
set(lower "")
foreach(higher IN LISTS ordered)
    if(lower)
        execute_process(COMMAND dpkg --compare-versions "${lower}" lt "${higher}" RESULT_VARIABLE dpkg)
        execute_process(COMMAND rpm --eval "%{lua: print(rpm.vercmp('${lower}', '${higher}'))}"
                        OUTPUT_VARIABLE rpm OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT dpkg EQUAL 0)
            string(APPEND failures "dpkg does not order ${lower} below ${higher}\n")
        endif()
        if(NOT rpm STREQUAL "-1")
            string(APPEND failures "rpm does not order ${lower} below ${higher}: ${rpm}\n")
        endif()
    endif()
    set(lower "${higher}")
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
