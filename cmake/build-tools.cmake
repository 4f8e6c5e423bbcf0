# The tools a configure needs, looked for before CMake's own search so that a
# missing one is named with the Debian package that brings it. A toolchain
# file names and checks its own compiler; it is read once here, in a scope of
# its own, because inside project() its error would be followed by CMake's
# own about a missing compiler and make program.

function(parite_check_toolchain)
    include("${CMAKE_TOOLCHAIN_FILE}")
endfunction()

if(DEFINED CMAKE_TOOLCHAIN_FILE)
    parite_check_toolchain()
else()
    set(parite_cxx "")
    if(DEFINED CMAKE_CXX_COMPILER)
        set(parite_cxx "${CMAKE_CXX_COMPILER}")
    elseif(DEFINED ENV{CXX})
        separate_arguments(parite_cxx_words NATIVE_COMMAND "$ENV{CXX}") # CXX may carry flags
        list(POP_FRONT parite_cxx_words parite_cxx)
    endif()
    if(parite_cxx)
        find_program(parite_cxx_found "${parite_cxx}" NO_CACHE)
    else()
        find_program(parite_cxx_found NAMES c++ g++ clang++ NO_CACHE)
        set(parite_cxx "a C++ compiler")
    endif()
    if(NOT parite_cxx_found)
        set(parite_package g++)
        if(parite_cxx MATCHES "clang")
            set(parite_package clang)
        endif()
        message(FATAL_ERROR "The build needs ${parite_cxx}: install ${parite_package} (Debian, Ubuntu).")
    endif()
endif()

if(NOT DEFINED CMAKE_MAKE_PROGRAM)
    if(CMAKE_GENERATOR STREQUAL "Unix Makefiles")
        find_program(parite_make_found NAMES gmake make NO_CACHE)
        if(NOT parite_make_found)
            message(FATAL_ERROR "The build needs make: install make (Debian, Ubuntu).")
        endif()
    elseif(CMAKE_GENERATOR STREQUAL "Ninja")
        find_program(parite_ninja_found NAMES ninja-build ninja NO_CACHE)
        if(NOT parite_ninja_found)
            message(FATAL_ERROR "The build needs ninja: install ninja-build (Debian, Ubuntu).")
        endif()
    endif()
endif()

# The tidy preset runs clang-tidy as each source compiles; CMake itself would
# only fail at the first compile.
if(DEFINED CMAKE_CXX_CLANG_TIDY)
    list(GET CMAKE_CXX_CLANG_TIDY 0 parite_tidy)
    find_program(parite_tidy_found "${parite_tidy}" NO_CACHE)
    if(NOT parite_tidy_found)
        message(FATAL_ERROR "The build runs ${parite_tidy} on every source: install clang-tidy (Debian, Ubuntu).")
    endif()
endif()
