# The version a commit's packages carry, from its place in the history.
# RELEASE is the project's version; the commit tagged vRELEASE is RELEASE.
# Until that tag is in a commit's history, the commit is RELEASE~gitCOUNT.HASH,
# a pre-release that dpkg and rpm both sort below RELEASE; after it,
# RELEASE.gitCOUNT.HASH, above it. COUNT is the number of commits in the
# history (git rev-list --count), so a commit sorts above its parents whatever
# their times; HASH, its first 7 digits, names it. Not Debian's "+git": rpm's
# brp-strip takes the buildroot's path, which holds the version, for a
# regular expression, and with a "+" in it strips the -debuginfo files too.
# Nor Fedora's "^git" after a release: dpkg refuses a "^".
#
# parite_history_version(FOLDER RELEASE) sets, in the caller's scope,
# parite_version, parite_commit (empty where FOLDER is no git clone),
# parite_commit_time (seconds since 1970) and parite_history: "release",
# "before" or "after" the tag, or "unknown" without git.
function(parite_git folder result)
    execute_process(COMMAND "${GIT_EXECUTABLE}" ${ARGN} WORKING_DIRECTORY "${folder}" OUTPUT_VARIABLE output
                    RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status EQUAL 0)
        set(output "")
    endif()
    set(${result} "${output}" PARENT_SCOPE)
endfunction()

function(parite_history_version folder release)
    set(parite_version "${release}" PARENT_SCOPE)
    set(parite_commit "" PARENT_SCOPE)
    set(parite_commit_time "" PARENT_SCOPE)
    set(parite_history unknown PARENT_SCOPE)
    find_package(Git QUIET)
    if(NOT Git_FOUND OR NOT EXISTS "${folder}/.git")
        return()
    endif()
    parite_git("${folder}" commit log -1 --format=%H)
    if(commit STREQUAL "")
        return() # a clone without a commit yet
    endif()
    parite_git("${folder}" time log -1 --format=%ct)
    parite_git("${folder}" count rev-list --count HEAD)
    parite_git("${folder}" shallow rev-parse --is-shallow-repository)
    if(shallow STREQUAL "true")
        message(WARNING "This clone is shallow: its count of commits, ${count}, is not the history's, and its "
                        "packages' version sorts too low. Fetch the history first: git fetch --unshallow")
    endif()
    parite_git("${folder}" here tag --list --points-at HEAD "v${release}")
    parite_git("${folder}" merged tag --list --merged HEAD "v${release}")
    string(SUBSTRING "${commit}" 0 7 short)
    if(here)
        set(history release)
        set(version "${release}")
    elseif(merged)
        set(history after)
        set(version "${release}.git${count}.${short}")
    else()
        set(history before)
        set(version "${release}~git${count}.${short}")
    endif()
    set(parite_version "${version}" PARENT_SCOPE)
    set(parite_commit "${commit}" PARENT_SCOPE)
    set(parite_commit_time "${time}" PARENT_SCOPE)
    set(parite_history "${history}" PARENT_SCOPE)
endfunction()
