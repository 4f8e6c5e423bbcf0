# Linux gets the usual bin/ and share/doc/ tree; the Windows archive keeps
# parite.exe and the README side by side at its top.
include(cmake/archive-name.cmake)
if(WIN32)
    set(parite_bin_dir .)
    set(parite_doc_dir .)
    set(CPACK_GENERATOR ZIP)
else()
    set(parite_bin_dir "${CMAKE_INSTALL_BINDIR}")
    set(parite_doc_dir "${CMAKE_INSTALL_DOCDIR}")
    set(CPACK_GENERATOR TGZ)
endif()

install(TARGETS parite RUNTIME DESTINATION "${parite_bin_dir}")
if(TARGET pause)
    install(TARGETS pause RUNTIME DESTINATION "${parite_bin_dir}")
endif()
install(FILES README.md DESTINATION "${parite_doc_dir}")

parite_archive_name(${parite_host_platform} CPACK_PACKAGE_FILE_NAME)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
include(CPack)
