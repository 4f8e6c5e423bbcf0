# The install folders a configure is given, refused where the install would
# not be what was asked: a '\', which CMake takes for a '/' (pf\b would be
# pf/b), or a ':' in a folder the build tree repeats (libexec/parite/...),
# where make would split its rules and the launcher PATH. A ':' in the
# prefix is the install's to refuse (cmake/uninstall.cmake): --prefix may
# change it. Included before project(): there and in GNUInstallDirs, CMake
# makes the given values paths, each '\' a '/'; this keeps them as given.
get_property(parite_given_names DIRECTORY PROPERTY CACHE_VARIABLES)
list(FILTER parite_given_names INCLUDE REGEX "^CMAKE_INSTALL_[A-Z]+$")
foreach(name IN LISTS parite_given_names)
    set(parite_given_${name} "$CACHE{${name}}")
endforeach()

# Called once GNUInstallDirs has the folders, for each folder KIND
# (BINDIR...) the install puts files in.
function(parite_refuse_install_paths)
    foreach(name IN LISTS parite_given_names)
        if(parite_given_${name} MATCHES "\\\\")
            message(FATAL_ERROR "${name} (${parite_given_${name}}) holds a '\\', which CMake takes for a '/': "
                                "it would install into ${${name}}. Choose a folder without one.")
        endif()
    endforeach()
    # A ':' given without a type comes out of GNUInstallDirs a ';'.
    foreach(kind IN LISTS ARGN)
        file(RELATIVE_PATH inside "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_FULL_${kind}}")
        set(given "")
        if(CMAKE_INSTALL_${kind} IN_LIST parite_given_names)
            set(given "${parite_given_CMAKE_INSTALL_${kind}}")
        endif()
        if("${given}|${inside}" MATCHES "[:;]")
            message(FATAL_ERROR "CMAKE_INSTALL_${kind} (${CMAKE_INSTALL_FULL_${kind}}) holds a ':' or a ';': the "
                                "build tree has the same folders, whose paths make and PATH would split there. "
                                "Choose a folder without one.")
        endif()
    endforeach()
endfunction()
