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

# The version the packages carry, by cmake/history-version.cmake. In a
# source tarball, which has no git, the release command put the spec file
# it made at the top (packaging/parite.spec.in): rpmbuild -tb reads it
# alone, so it holds the version, the commit and its time itself, and the
# build takes them from it. A copy of the files with neither has the plain
# version.
include(cmake/history-version.cmake)
parite_history_version("${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}")
# A commit, a checkout or a new tag changes the version: the build then
# configures again, as does the Windows build beside the tests.
if(NOT parite_history STREQUAL "unknown")
    foreach(path HEAD logs/HEAD refs/tags)
        parite_git("${PROJECT_SOURCE_DIR}" parite_git_path rev-parse --path-format=absolute --git-path "${path}")
        if(EXISTS "${parite_git_path}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${parite_git_path}")
        endif()
    endforeach()
endif()
set(parite_tarball_spec "${PROJECT_SOURCE_DIR}/${PROJECT_NAME}.spec")
if(parite_history STREQUAL "unknown" AND EXISTS "${parite_tarball_spec}")
    file(STRINGS "${parite_tarball_spec}" parite_spec_facts REGEX "^(Version:|%global commit(_time)? |- )")
    foreach(fact IN LISTS parite_spec_facts)
        if(fact MATCHES "^Version: +(.+)$")
            set(parite_version "${CMAKE_MATCH_1}")
        elseif(fact MATCHES "^%global (commit|commit_time) +(.+)$")
            set(parite_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
        elseif(fact MATCHES "^- (.+)$")
            set(parite_changelog_entry "${CMAKE_MATCH_1}")
        endif()
    endforeach()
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

set(PARITE_VERSION "${parite_version}")
# What the changelogs say of this version; 12 digits name a commit well and
# keep the Debian changelog's line within 80 columns.
string(SUBSTRING "${parite_commit}" 0 12 parite_commit_named)
if(parite_history STREQUAL "release")
    set(parite_changelog_entry "Release ${PROJECT_VERSION}.")
elseif(parite_history STREQUAL "before")
    set(parite_changelog_entry "Snapshot of commit ${parite_commit_named}, before release ${PROJECT_VERSION}.")
elseif(parite_history STREQUAL "after")
    set(parite_changelog_entry "Snapshot of commit ${parite_commit_named}, after release ${PROJECT_VERSION}.")
elseif(NOT DEFINED parite_changelog_entry)
    set(parite_changelog_entry "Built from a copy of the sources without their history.")
endif()
# For packaging/release, which names the source tarball by it.
set(PARITE_VERSION "${PARITE_VERSION}" CACHE INTERNAL "The version the packages carry")

# RFC 2822, as in "Sun, 20 Dec 2026 14:03:51 +0000", for the Debian changelog.
parite_commit_time("%a, %d %b %Y %H:%M:%S +0000" parite_release_date_rfc2822)
