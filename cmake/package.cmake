# The release packages: a zip on Windows, on Linux a tgz or, for a Debian
# build, a .deb. Their names come from cmake/archive-name.cmake. CPack
# stages the install; our own scripts make the packages from it
# (cmake/pack-archive.cmake, cmake/pack-deb.cmake), so that their bytes
# depend neither on who builds them nor on the file system they are built on.
include(cmake/archive-name.cmake)

set(CPACK_PACKAGE_VENDOR "${parite_copyright_holders}")
set(CPACK_PACKAGE_VERSION "${PARITE_VERSION}")
# The RPM's, which rpmbuild reads from the spec file alone: the lines after
# %description up to the first empty one.
file(READ packaging/parite.spec.in parite_spec)
if(NOT parite_spec MATCHES "\n%description\n(([^\n]+\n)+)\n")
    message(FATAL_ERROR "packaging/parite.spec.in: no %description followed by an empty line")
endif()
string(REGEX REPLACE "\n$" "" CPACK_PACKAGE_DESCRIPTION "${CMAKE_MATCH_1}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)

if(PARITE_DEBIAN)
    set(CPACK_PARITE_ARCHITECTURE ${parite_debian_architecture})
    parite_debian_name(CPACK_PACKAGE_FILE_NAME)
    set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${PROJECT_SOURCE_DIR}/cmake/pack-deb.cmake")
    set(CPACK_PARITE_MAINTAINER "${PARITE_MAINTAINER}")
    set(CPACK_PARITE_STRIP "${CMAKE_STRIP}")
    # pack-deb.cmake strips them itself, once it has their debug symbols.
    set(CPACK_STRIP_FILES OFF)
    set(CPACK_PARITE_OBJCOPY "${CMAKE_OBJCOPY}")
else()
    if(WIN32)
        parite_archive_name(${parite_windows_platform} CPACK_PACKAGE_FILE_NAME)
        set(CPACK_PARITE_ARCHIVE zip)
    else()
        parite_archive_name(${parite_host_platform} CPACK_PACKAGE_FILE_NAME)
        set(CPACK_PARITE_ARCHIVE tar.gz)
    endif()
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${PROJECT_SOURCE_DIR}/cmake/pack-archive.cmake")
    # A Windows host has no tar, touch or zip for the script; there CPack's
    # own zip records no owner, and NTFS lists folders in name order.
    if(CMAKE_HOST_WIN32)
        set(CPACK_GENERATOR ZIP)
    endif()
endif()

# The RPM's spec file, for the source tarball's top (packaging/release).
parite_commit_time("%a %b %d %Y" parite_rpm_changelog_date)
configure_file(packaging/parite.spec.in "${PROJECT_NAME}.spec" @ONLY)

include(CPack)
