# The release packages: a zip on Windows, on Linux a tgz or, for a Debian
# build, a .deb. Their names come from cmake/archive-name.cmake.
include(cmake/archive-name.cmake)

set(CPACK_PACKAGE_VENDOR "${parite_copyright_holders}")
set(CPACK_PACKAGE_DESCRIPTION
    "It asks for one whole number, says in French whether it is odd or even,\n"
    "then waits for a key press, as a Windows console program does with cmd's\n"
    "pause command. On POSIX systems it brings a small stand-in for pause that\n"
    "gives the terminal back as it found it."
)
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    parite_archive_name(${parite_windows_platform} CPACK_PACKAGE_FILE_NAME)
elseif(PARITE_DEBIAN)
    set(CPACK_GENERATOR DEB)
    parite_debian_name(CPACK_DEBIAN_FILE_NAME)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${parite_debian_architecture})
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PARITE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_GENERATOR TGZ)
    parite_archive_name(${parite_host_platform} CPACK_PACKAGE_FILE_NAME)
endif()

include(CPack)
