# What a Debian package holds besides the executables: the manual pages, the
# changelog and the README compressed as Debian wants them, and the
# copyright file in Debian's machine-readable format.

function(parite_gzip source target)
    execute_process(COMMAND gzip -9n -c INPUT_FILE "${source}" OUTPUT_FILE "${target}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(manual IN LISTS parite_manuals)
    set(page "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/${manual}man1/parite.1")
    parite_gzip("${page}" "${page}.gz")
    install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/${manual}man1")
endforeach()

configure_file(packaging/changelog.in debian/changelog @ONLY)
parite_gzip("${PROJECT_BINARY_DIR}/debian/changelog" "${PROJECT_BINARY_DIR}/debian/changelog.gz")
parite_gzip("${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_BINARY_DIR}/debian/README.md.gz")

# The licence's own words below its copyright line, each line indented and
# each empty line a lone dot.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
string(FIND "${license}" "${PARITE_COPYRIGHT}\n" copyright_at)
string(LENGTH "${PARITE_COPYRIGHT}" copyright_length)
math(EXPR text_from "${copyright_at} + ${copyright_length}")
string(SUBSTRING "${license}" ${text_from} -1 license)
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " parite_license_text " ${license}")
configure_file(packaging/copyright.in debian/copyright @ONLY)

install(FILES "${PROJECT_BINARY_DIR}/debian/copyright" "${PROJECT_BINARY_DIR}/debian/changelog.gz"
              "${PROJECT_BINARY_DIR}/debian/README.md.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
