# What parite.exe carries as Windows programs of today do: a version
# resource in French, an application manifest (asInvoker, Windows 7 to 11)
# and the terminal-server-aware mark.
enable_language(RC)
set(parite_manifest "${PROJECT_SOURCE_DIR}/packaging/parite.manifest")
configure_file(packaging/version.rc.in version.rc @ONLY)
target_sources(parite PRIVATE "${PROJECT_BINARY_DIR}/version.rc")
# The resource compiler's dependency scan sees #include, not the files a resource names.
set_source_files_properties("${PROJECT_BINARY_DIR}/version.rc" PROPERTIES OBJECT_DEPENDS "${parite_manifest}")

if(parite_cxx_abi STREQUAL "msvc")
    # MSVC's linker embeds a manifest of its own, and takes ours into it;
    # a second one from the resources would clash with it. It marks a
    # console program terminal-server aware by default.
    target_sources(parite PRIVATE "${parite_manifest}")
else()
    set_property(SOURCE "${PROJECT_BINARY_DIR}/version.rc" PROPERTY COMPILE_DEFINITIONS PARITE_MANIFEST_RESOURCE)
    target_link_options(parite PRIVATE -Wl,--tsaware)
    # windres hands the file's name to a shell unquoted; read from stdin, the
    # folder's name can hold anything.
    set(CMAKE_RC_COMPILE_OBJECT "<CMAKE_RC_COMPILER> -O coff <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> < <SOURCE>")
endif()
