# Strict warnings for every target; the developer presets turn them into errors
# through CMAKE_COMPILE_WARNING_AS_ERROR.
if(parite_cxx_style STREQUAL "gnu")
    add_compile_options(-Wall -Wextra -Wpedantic)
elseif(parite_cxx_style STREQUAL "msvc")
    add_compile_options(/W4 /permissive-)
endif()
