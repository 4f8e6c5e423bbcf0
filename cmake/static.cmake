# With PARITE_STATIC, the C and C++ runtimes go into the executable itself: on
# Windows no libstdc++, libgcc or VC++ runtime DLL is needed, on Linux no
# shared library. The linker then drops the library code the program never
# calls, which it can only do section by section.
#
# Every ELF executable but the Debian package's, whose flags are Debian's
# own, has the protections Debian's hardening gives: stack protector and
# clash protection, control-flow protection where the target has it,
# fortified library calls (they need an optimized build), loaded at a
# random address with read-only relocations bound at start. A static one
# is built static-pie for that where the toolchain can (Debian's armhf C
# library cannot). Flags given to the build that already choose one of
# these, as Fedora's %optflags do, are left to decide it.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

if(PARITE_STATIC AND parite_cxx_abi STREQUAL "msvc")
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

set(parite_hardening "")
if(parite_cxx_abi STREQUAL "gnu" AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND NOT PARITE_DEBIAN)
    foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
        string(REGEX REPLACE "-strong$" "" family "${flag}")
        string(REGEX REPLACE "^-f" "" family "${family}")
        string(MAKE_C_IDENTIFIER "parite_has${flag}" known)
        if(NOT " ${CMAKE_CXX_FLAGS} " MATCHES " -f(no-)?${family}")
            check_cxx_compiler_flag(${flag} ${known})
            if(${known})
                list(APPEND parite_hardening ${flag})
            endif()
        endif()
    endforeach()
    # Fortifying needs an optimized build: the build type's, or flags of
    # its own, as an rpm's %optflags.
    if(" ${CMAKE_CXX_FLAGS} " MATCHES " -O[1-3sz]? " AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
        list(APPEND parite_hardening -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    elseif(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
        foreach(flag -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
            list(APPEND parite_hardening "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flag}>")
        endforeach()
    endif()
    if(PARITE_STATIC)
        set(CMAKE_REQUIRED_FLAGS -fPIE)
        check_linker_flag(CXX -static-pie parite_static_pie)
        # A static-pie relocates itself as it starts; packed (DT_RELR), that is a
        # few hundred words to walk instead of thousands of entries. A linker
        # that does not know the option only warns, hence the fatal warnings.
        if(parite_static_pie)
            set(CMAKE_REQUIRED_FLAGS "-fPIE -static-pie")
            check_linker_flag(CXX -Wl,--fatal-warnings,-z,pack-relative-relocs parite_packs_relocations)
        endif()
        unset(CMAKE_REQUIRED_FLAGS)
    else()
        # Every target of the build, the tests' too, as a distribution's
        # flags would reach them.
        add_compile_options(${parite_hardening} -fPIE)
        add_link_options(-pie -Wl,-z,relro -Wl,-z,now)
    endif()
endif()

function(parite_link_statically target)
    if(PARITE_STATIC AND parite_cxx_abi STREQUAL "gnu")
        target_compile_options("${target}" PRIVATE -ffunction-sections -fdata-sections ${parite_hardening})
        target_link_options("${target}" PRIVATE -Wl,--gc-sections)
        if(parite_static_pie)
            target_compile_options("${target}" PRIVATE -fPIE)
            target_link_options("${target}" PRIVATE -static-pie -Wl,-z,relro -Wl,-z,now)
            if(parite_packs_relocations)
                target_link_options("${target}" PRIVATE -Wl,-z,pack-relative-relocs)
            endif()
        else()
            target_link_options("${target}" PRIVATE -static)
        endif()
    endif()
endfunction()
