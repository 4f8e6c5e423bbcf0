# The packages' versions order as dpkg and rpm both see them. A history made
# here, every commit in the same second, is walked commit by commit: each
# commit's version, by cmake/history-version.cmake, sorts above the one
# before, a snapshot before the tag below the release, the tagged commit at
# the release itself, later ones above it and below the next release. The
# build's own version, VERSION, sorts between its neighbours of the same
# kind and below the next release. Takes FORMULA (that file), VERSION,
# RELEASE (the project's version), GIT and WORK, a folder to work in.
cmake_minimum_required(VERSION 3.25)
include("${FORMULA}")

set(failures "")
# Each pair of the list in order, for dpkg and for rpm.
function(expect_ascending case)
    set(lower "")
    foreach(higher IN LISTS ARGN)
        if(lower)
            execute_process(COMMAND dpkg --compare-versions "${lower}" lt "${higher}" RESULT_VARIABLE dpkg
                            ERROR_VARIABLE dpkg_warning)
            execute_process(COMMAND rpm --eval "%{lua: print(rpm.vercmp('${lower}', '${higher}'))}"
                            OUTPUT_VARIABLE rpm OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(NOT dpkg EQUAL 0 OR NOT dpkg_warning STREQUAL "")
                string(APPEND failures "${case}: dpkg does not order ${lower} below ${higher} ${dpkg_warning}\n")
            endif()
            if(NOT rpm STREQUAL "-1")
                string(APPEND failures "${case}: rpm does not order ${lower} below ${higher}: ${rpm}\n")
            endif()
        endif()
        set(lower "${higher}")
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# ---- The build's own version ----

set(digits "[0-9]+")
set(hash "[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]")
string(REGEX REPLACE "[0-9]+$" "" next "${RELEASE}")
string(REGEX MATCH "[0-9]+$" patch "${RELEASE}")
math(EXPR patch "${patch} + 1")
string(APPEND next "${patch}")
if(VERSION STREQUAL RELEASE)
    set(ordered "${RELEASE}~git999999.fffffff" "${RELEASE}" "${RELEASE}.git1.0000000")
elseif(VERSION MATCHES "^(.*)([~.])git(${digits})\\.${hash}$" AND CMAKE_MATCH_1 STREQUAL RELEASE)
    math(EXPR before "${CMAKE_MATCH_3} - 1")
    math(EXPR after "${CMAKE_MATCH_3} + 1")
    set(kind "${CMAKE_MATCH_2}")
    set(ordered "${RELEASE}${kind}git${before}.fffffff" "${VERSION}" "${RELEASE}${kind}git${after}.0000000")
    if(kind STREQUAL "~")
        list(APPEND ordered "${RELEASE}")
    else()
        list(PREPEND ordered "${RELEASE}")
    endif()
else()
    message(FATAL_ERROR "${VERSION} is neither ${RELEASE} nor ${RELEASE}~gitCOUNT.HASH nor ${RELEASE}.gitCOUNT.HASH")
endif()
expect_ascending("the build's version" ${ordered} "${next}")

# ---- A history of commits made in the same second ----

set(repository "${WORK}/history")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${repository}")
# Neither the user's settings nor the clock: each run makes the same commits.
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{GIT_CONFIG_GLOBAL} /dev/null)
set(ENV{GIT_AUTHOR_NAME} test)
set(ENV{GIT_AUTHOR_EMAIL} test@example.org)
set(ENV{GIT_COMMITTER_NAME} test)
set(ENV{GIT_COMMITTER_EMAIL} test@example.org)
set(ENV{GIT_AUTHOR_DATE} "1767225600 +0000")
set(ENV{GIT_COMMITTER_DATE} "1767225600 +0000")
function(git)
    execute_process(COMMAND "${GIT}" ${ARGN} WORKING_DIRECTORY "${repository}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "test setup: git ${ARGN} failed: ${result}\n${output}")
    endif()
endfunction()
git(init --quiet --initial-branch=main)

# Each row: what the next step does, the release the project names, and
# where the commit stands to that release's tag.
# "commit NAME" adds a commit, "tag" tags the last one vRELEASE, "branch
# NAME FROM" starts a branch from an earlier commit, "merge NAME" merges
# it into main. Each step's version must sort above the previous step's.
set(steps
    "commit one|1.0.0|before"
    "commit two|1.0.0|before"
    "commit three|1.0.0|before"
    "branch side two|1.0.0|-"
    "commit side|1.0.0|before"
    "checkout main|1.0.0|-"
    "commit four|1.0.0|before"
    "tag|1.0.0|release"
    "commit five|1.0.0|after"
    "commit six|1.0.0|after"
    "merge side|1.0.0|after"
    "commit seven|1.1.0|before"
    "tag|1.1.0|release"
    "commit eight|1.1.0|after"
)
set(versions "")
set(commits "")
set(history "")
foreach(step IN LISTS steps)
    string(REPLACE "|" ";" step "${step}")
    list(GET step 0 action)
    list(GET step 1 release)
    list(GET step 2 expected)
    separate_arguments(action)
    list(POP_FRONT action verb)
    if(verb STREQUAL "commit")
        file(WRITE "${repository}/file" "${action}\n")
        git(add file)
        git(commit --quiet -m "${action}")
        git(tag "at-${action}") # for a branch to start from
        list(APPEND commits "${action}")
    elseif(verb STREQUAL "tag")
        git(tag "v${release}")
    elseif(verb STREQUAL "branch")
        list(GET action 0 name)
        list(GET action 1 from)
        git(checkout --quiet -b "${name}" "at-${from}")
    elseif(verb STREQUAL "checkout")
        git(checkout --quiet ${action})
    elseif(verb STREQUAL "merge")
        git(merge --quiet --no-edit -s ours ${action})
    endif()
    if(verb STREQUAL "branch" OR verb STREQUAL "checkout")
        continue() # no new commit: on a branch, history order is its own
    endif()
    parite_history_version("${repository}" "${release}")
    list(APPEND versions "${parite_version}")
    string(APPEND history "  ${step}: ${parite_version} (${parite_history})\n")
    if(NOT parite_history STREQUAL expected)
        string(APPEND failures "${step}: ${parite_version} is ${parite_history} the tag, not ${expected}\n")
    endif()
endforeach()
# The point of the same second: some child's hash sorts below its parent's.
set(inverted OFF)
foreach(name IN LISTS commits)
    execute_process(COMMAND "${GIT}" rev-parse "at-${name}" "at-${name}^" WORKING_DIRECTORY "${repository}"
                    OUTPUT_VARIABLE pair ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" pair "${pair}")
    list(LENGTH pair length)
    if(length EQUAL 2)
        list(GET pair 0 child)
        list(GET pair 1 parent)
        if(child STRLESS parent)
            set(inverted ON)
        endif()
    endif()
endforeach()
if(NOT inverted)
    message(FATAL_ERROR "test setup: no commit's hash sorts below its parent's:\n${history}")
endif()
# The side branch's one commit is checked on its own: below the release,
# its tag not being in its history.
list(GET versions 3 side)
list(REMOVE_AT versions 3)
expect_ascending("along the history" ${versions} 1.1.1)
expect_ascending("the side branch" "${side}" 1.0.0)
foreach(release 1.0.0 1.1.0)
    if(NOT release IN_LIST versions)
        string(APPEND failures "no commit's version is the release ${release}\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}versions of the history:\n${history}")
endif()
