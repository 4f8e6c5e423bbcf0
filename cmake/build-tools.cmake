# The tools a configure needs, looked for before CMake's own search so that a
# missing one is named with the Debian package that brings it. A toolchain
# file names and checks its own compiler.

if(NOT CMAKE_TOOLCHAIN_FILE)
    set(parite_cxx "${CMAKE_CXX_COMPILER}")
    if(NOT parite_cxx)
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

if(CMAKE_GENERATOR STREQUAL "Unix Makefiles" AND NOT CMAKE_MAKE_PROGRAM)
    find_program(parite_make_found NAMES gmake make NO_CACHE)
    if(NOT parite_make_found)
        message(FATAL_ERROR "The build needs make: install make (Debian, Ubuntu).")
    endif()
elseif(CMAKE_GENERATOR STREQUAL "Ninja" AND NOT CMAKE_MAKE_PROGRAM)
    find_program(parite_ninja_found NAMES ninja-build ninja NO_CACHE)
    if(NOT parite_ninja_found)
        message(FATAL_ERROR "The build needs ninja: install ninja-build (Debian, Ubuntu).")
    endif()
endif()

# The tidy preset runs clang-tidy as each source compiles; CMake itself would
# only fail at the first compile.
if(CMAKE_CXX_CLANG_TIDY)
    list(GET CMAKE_CXX_CLANG_TIDY 0 parite_tidy)
    find_program(parite_tidy_found "${parite_tidy}" NO_CACHE)
    if(NOT parite_tidy_found)
        message(FATAL_ERROR "The build runs ${parite_tidy} on every source: install clang-tidy (Debian, Ubuntu).")
    endif()
endif()
