# With PARITE_STATIC, the C and C++ runtimes go into the executable itself: on
# Windows no libstdc++, libgcc or VC++ runtime DLL is needed, on Linux no
# shared library. The linker then drops the library code the program never
# calls, which it can only do section by section. An ELF executable has
# the protections Debian's hardening gives its dynamic one: stack
# protector and clash protection, control-flow protection where the
# target has it, fortified library calls (they need an optimized build)
# and, built static-pie where the toolchain can (Debian's armhf C library
# cannot), loaded at a random address with read-only relocations.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

if(PARITE_STATIC AND parite_cxx_abi STREQUAL "msvc")
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

set(parite_hardening "")
if(PARITE_STATIC AND parite_cxx_abi STREQUAL "gnu" AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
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
    foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "parite_has${flag}" known)
        check_cxx_compiler_flag(${flag} ${known})
        if(${known})
            list(APPEND parite_hardening ${flag})
        endif()
    endforeach()
    list(APPEND parite_hardening
         "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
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
