# With PARITE_STATIC, the C and C++ runtimes go into the executable itself: on
# Windows no libstdc++ or libgcc DLL is needed, on Linux no shared library.
function(parite_link_statically target)
    if(PARITE_STATIC AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options("${target}" PRIVATE -static)
    endif()
endfunction()
