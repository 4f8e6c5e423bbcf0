# Where each file goes. The Windows zip keeps parite.exe and its notes side by
# side at its top, as Windows users expect. On Linux, bin/parite is a launcher
# that puts the pause stand-in on PATH; the program and the stand-in live in
# libexec/parite/, so that no generic "pause" command lands in bin/: there it
# would claim that name for every user and program, and stand in front of
# pause(2) under "man pause".

include(cmake/text-files.cmake)
include(cmake/texts.cmake)
parite_read_texts("${PROJECT_SOURCE_DIR}/src/texts.h") # for LISEZMOI.txt

# A static GNU build holds the runtimes its compiler links in: their
# licences and a notice that names them go with it (packaging/licenses/).
set(parite_licenses "")
if(PARITE_STATIC AND parite_cxx_abi STREQUAL "gnu")
    set(parite_licenses NOTICE.txt GPL-3.txt GCC-exception-3.1.txt)
    if(WIN32)
        list(APPEND parite_licenses MinGW-w64-runtime.txt)
    else()
        list(APPEND parite_licenses LGPL-2.1.txt)
    endif()
endif()

if(WIN32)
    install(TARGETS parite RUNTIME DESTINATION .)
    parite_text_for_windows("${PROJECT_SOURCE_DIR}/packaging/LISEZMOI.txt" LISEZMOI.txt)
    parite_text_for_windows("${PROJECT_SOURCE_DIR}/LICENSE" LICENSE.txt)
    install(FILES "${PROJECT_BINARY_DIR}/LISEZMOI.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt" DESTINATION .)
    foreach(license IN LISTS parite_licenses)
        parite_text_for_windows("${PROJECT_SOURCE_DIR}/packaging/licenses/${license}" "licenses/${license}")
        install(FILES "${PROJECT_BINARY_DIR}/licenses/${license}" DESTINATION licenses)
    endforeach()
    return() # nothing below is for Windows
endif()

parite_refuse_install_paths(BINDIR LIBEXECDIR MANDIR DOCDIR)

# The build folder has the same layout, so that what a build leaves runs as
# an install does, and nothing at its top skips the pause. The folders may
# be given absolute, as an rpm spec gives them (%{_libexecdir}, /usr/lib on
# openSUSE): they are taken from the prefix.
foreach(kind BINDIR LIBEXECDIR)
    file(RELATIVE_PATH parite_${kind} "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_FULL_${kind}}")
    if(parite_${kind} MATCHES "^\\.\\.")
        message(FATAL_ERROR "CMAKE_INSTALL_${kind} (${CMAKE_INSTALL_FULL_${kind}}) must be inside the prefix, "
                            "${CMAKE_INSTALL_PREFIX}: the launcher finds the program from its own folder.")
    endif()
endforeach()
set(parite_tools_dir "${parite_LIBEXECDIR}/${PROJECT_NAME}")
set_target_properties(parite pause PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${parite_tools_dir}")

# Each manual page by the folder that holds it under man/: English at the
# top, French in fr/. The build folder has them where an install puts them.
set(parite_manuals "" fr/)

# Every folder the install puts files in, for 'uninstall' to note first.
set(parite_install_folders "${parite_BINDIR}" "${parite_tools_dir}" "${CMAKE_INSTALL_DOCDIR}")
foreach(manual IN LISTS parite_manuals)
    list(APPEND parite_install_folders "${CMAKE_INSTALL_MANDIR}/${manual}man1")
endforeach()
if(parite_licenses)
    list(APPEND parite_install_folders "${CMAKE_INSTALL_DOCDIR}/licenses")
endif()
include(cmake/uninstall.cmake)

install(TARGETS parite pause RUNTIME DESTINATION "${parite_tools_dir}")

file(RELATIVE_PATH parite_tools_from_bin "/${parite_BINDIR}" "/${parite_tools_dir}")
set(parite_launcher "${PROJECT_BINARY_DIR}/${parite_BINDIR}/parite")
configure_file(packaging/parite.in "${parite_launcher}" @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
               GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(PROGRAMS "${parite_launcher}" DESTINATION "${parite_BINDIR}")

# The manuals name the stand-in where the install puts it; the static
# archive can be unpacked anywhere, so there it is named from the top of
# the tree.
if(NOT PARITE_STATIC)
    # Breakable after each slash, for a prefix longer than the page is wide.
    string(REPLACE "/" "/\\:" parite_tools_dir_shown "${CMAKE_INSTALL_PREFIX}/${parite_tools_dir}")
    set(parite_files_note "These are the paths of the installed package.")
    set(parite_files_note_fr "Ce sont les chemins du paquet installé.")
else()
    set(parite_tools_dir_shown "${parite_tools_dir}")
    set(parite_files_note "Paths are from the top of the installed tree, the folder that holds\n.IR bin/parite .")
    set(parite_files_note_fr "Les chemins partent du haut de l'arborescence installée,\nle dossier qui contient\n.IR bin/parite .")
endif()
configure_file(packaging/parite.1.in "${CMAKE_INSTALL_MANDIR}/man1/parite.1" @ONLY)
configure_file(packaging/parite.fr.1.in "${CMAKE_INSTALL_MANDIR}/fr/man1/parite.1" @ONLY)

if(PARITE_DEBIAN)
    include(cmake/debian.cmake)
else()
    foreach(manual IN LISTS parite_manuals)
        install(FILES "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/${manual}man1/parite.1"
                DESTINATION "${CMAKE_INSTALL_MANDIR}/${manual}man1")
    endforeach()
    foreach(document README.md LICENSE)
        configure_file("${document}" "${CMAKE_INSTALL_DOCDIR}/${document}" COPYONLY)
    endforeach()
    install(FILES README.md LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}")
    foreach(license IN LISTS parite_licenses)
        configure_file("packaging/licenses/${license}" "${CMAKE_INSTALL_DOCDIR}/licenses/${license}" COPYONLY)
        install(FILES "packaging/licenses/${license}" DESTINATION "${CMAKE_INSTALL_DOCDIR}/licenses")
    endforeach()
    if(parite_licenses)
        include(cmake/glibc-notices.cmake)
    endif()
endif()
