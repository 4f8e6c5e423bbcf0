# With PARITE_STATIC, the C and C++ runtimes go into the executable itself: on
# Windows no libstdc++, libgcc or VC++ runtime DLL is needed, on Linux no
# shared library. The linker then drops the library code the program never
# calls, which it can only do section by section.
if(PARITE_STATIC AND parite_cxx_abi STREQUAL "msvc")
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

function(parite_link_statically target)
    if(PARITE_STATIC AND parite_cxx_abi STREQUAL "gnu")
        target_compile_options("${target}" PRIVATE -ffunction-sections -fdata-sections)
        target_link_options("${target}" PRIVATE -static -Wl,--gc-sections)
    endif()
endfunction()
