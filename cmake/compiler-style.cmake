# Which options the C++ compiler takes: "msvc" for cl and clang-cl, "gnu"
# for GCC and the clang driver. clang-cl's id is Clang, so the id alone
# does not tell; its front end does.
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC" OR CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
    set(parite_cxx_style msvc)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(parite_cxx_style gnu)
else()
    set(parite_cxx_style unknown)
endif()

# Which runtime and linker: MSVC's for cl, clang-cl and the clang driver
# aimed at the MSVC ABI (LLVM's clang++ on Windows); else GCC's.
if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
    set(parite_cxx_abi msvc)
else()
    set(parite_cxx_abi gnu)
endif()
