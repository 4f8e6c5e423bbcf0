# Strict warnings for every target; the developer presets turn them into errors
# through CMAKE_COMPILE_WARNING_AS_ERROR.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wpedantic)
elseif(MSVC)
    add_compile_options(/W4)
endif()
