# A static Linux build links the GNU C Library in. Beside its licence
# (LGPL-2.1.txt), the archive ships glibc's own notices as the Debian
# package that holds the compiler's libc.a gives them (glibc-copyright.txt),
# and a written offer of that library's source, as section 6 of the licence
# allows, naming the package and its exact version on the target's
# architecture, as dpkg knows them (glibc-source-offer.txt).
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libc.a OUTPUT_VARIABLE parite_libc
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REAL_PATH "${parite_libc}" parite_libc)
find_program(PARITE_DPKG_QUERY dpkg-query)
set(parite_libc_owner "")
if(PARITE_DPKG_QUERY)
    execute_process(COMMAND "${PARITE_DPKG_QUERY}" --search "${parite_libc}" OUTPUT_VARIABLE parite_libc_owner
                    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT parite_libc_owner MATCHES "^([^:, ]+)(:[a-z0-9]+)?: ")
    message(FATAL_ERROR "A static Linux build ships the notices of the C library it links in, as its Debian package "
                        "gives them, but no package that dpkg knows holds ${parite_libc}: install libc6-dev "
                        "(Debian, Ubuntu), or the cross compiler's, or link dynamically (-DPARITE_STATIC=OFF).")
endif()
set(parite_glibc_package "${CMAKE_MATCH_1}")
set(parite_glibc_package_arch "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
execute_process(COMMAND "${PARITE_DPKG_QUERY}" --show [[--showformat=${Version};${source:Package};${source:Version}]]
                        "${parite_glibc_package_arch}" OUTPUT_VARIABLE parite_glibc_facts COMMAND_ERROR_IS_FATAL ANY)
list(POP_FRONT parite_glibc_facts parite_glibc_version parite_glibc_source parite_glibc_source_version)
# The library's own banner, which names the glibc release a cross
# package was made from.
file(STRINGS "${parite_libc}" parite_glibc_banner REGEX "^GNU C Library \\(.*version" LIMIT_COUNT 1)

set(parite_glibc_copyright "/usr/share/doc/${parite_glibc_package}/copyright")
# Not reached here, where the file is there: no test can take it away.
if(NOT EXISTS "${parite_glibc_copyright}")
    message(FATAL_ERROR "${parite_glibc_package_arch} has no ${parite_glibc_copyright}, the notices the static "
                        "archive ships: dpkg's path-exclude may have kept it out; reinstall the package with it.")
endif()
set(parite_glibc_notices "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_DOCDIR}/licenses")
configure_file("${parite_glibc_copyright}" "${parite_glibc_notices}/glibc-copyright.txt" COPYONLY)
configure_file(packaging/licenses/glibc-source-offer.txt.in "${parite_glibc_notices}/glibc-source-offer.txt" @ONLY)
install(FILES "${parite_glibc_notices}/glibc-copyright.txt" "${parite_glibc_notices}/glibc-source-offer.txt"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}/licenses")
