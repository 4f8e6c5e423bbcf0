# What every release text says of this version, defined once: the copyright
# line (from LICENSE), the French description, the release date of the
# manual page, the packages' version and the Debian changelog's date. The
# maintainer is an option, in the top-level CMakeLists.txt.
set(PARITE_RELEASE_DATE 2026-12-20)

# What Windows shows of the program in its file properties.
set(PARITE_FRENCH_DESCRIPTION "Dit si un nombre entier est pair ou impair")

file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" PARITE_COPYRIGHT REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" parite_copyright_holders "${PARITE_COPYRIGHT}")
# The same line as the French texts give it, the holders named in French.
string(REPLACE "The ${PROJECT_NAME} authors" "les auteurs de ${PROJECT_NAME}" parite_copyright_holders_fr
               "${parite_copyright_holders}")
set(PARITE_COPYRIGHT_FR "© ${parite_copyright_holders_fr}, licence MIT")

# The version the packages carry: PROJECT_VERSION on the commit tagged
# vPROJECT_VERSION; on any other, PROJECT_VERSION.gitTIME.HASH, TIME the
# commit's in UTC (YYYYMMDDhhmmss) and HASH its first 7 digits, so that
# dpkg and rpm alike order it above the tagged release and each commit
# above the one before. Not Debian's usual "+git": rpm's brp-strip takes
# the buildroot's path, which holds the version, for a regular expression,
# and with a "+" in it strips the -debuginfo files too. In a source tarball git archive has filled in the
# commit, its time and its tag in the spec file, which rpmbuild -tb reads
# alone and so holds the same formula; in a clone they come from git. A
# copy of the files with neither has the plain version.
set(parite_commit_time "")
set(parite_tag "")
file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/parite.spec" parite_spec_facts REGEX "^%global (commit|commit_time|tag) ")
foreach(fact IN LISTS parite_spec_facts)
    string(REGEX MATCH "^%global ([a-z_]+) +(.*)$" fact "${fact}")
    set(parite_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
string(REGEX REPLACE "^tag:" "" parite_tag "${parite_tag}")
if(parite_commit MATCHES "^\\$Format")
    find_package(Git QUIET)
    set(parite_commit "")
    if(Git_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
        execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%H%n%ct WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                        OUTPUT_VARIABLE parite_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        string(REPLACE "\n" ";" parite_commit "${parite_commit}")
        list(POP_BACK parite_commit parite_commit_time)
        execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --match "v[0-9]*"
                        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE parite_tag
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
endif()

# TIMESTAMP formats SOURCE_DATE_EPOCH where that is set.
function(parite_commit_time format result)
    set(saved "")
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(saved "$ENV{SOURCE_DATE_EPOCH}")
    endif()
    if(parite_commit_time)
        set(ENV{SOURCE_DATE_EPOCH} "${parite_commit_time}")
    endif()
    string(TIMESTAMP time "${format}" UTC)
    if(saved STREQUAL "")
        unset(ENV{SOURCE_DATE_EPOCH})
    else()
        set(ENV{SOURCE_DATE_EPOCH} "${saved}")
    endif()
    set(${result} "${time}" PARENT_SCOPE)
endfunction()

set(PARITE_VERSION "${PROJECT_VERSION}")
if(parite_commit AND NOT parite_tag STREQUAL "v${PROJECT_VERSION}")
    parite_commit_time("%Y%m%d%H%M%S" parite_snapshot_time)
    string(SUBSTRING "${parite_commit}" 0 7 parite_short_commit)
    string(APPEND PARITE_VERSION ".git${parite_snapshot_time}.${parite_short_commit}")
endif()
# For packaging/release, which names the source tarball by it.
set(PARITE_VERSION "${PARITE_VERSION}" CACHE INTERNAL "The version the packages carry")

# RFC 2822, as in "Sun, 20 Dec 2026 14:03:51 +0000", for the Debian changelog.
parite_commit_time("%a, %d %b %Y %H:%M:%S +0000" parite_release_date_rfc2822)
