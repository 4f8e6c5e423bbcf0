# A build inside the source tree would mix generated files with the sources.
if(CMAKE_SOURCE_DIR STREQUAL CMAKE_BINARY_DIR)
    message(
        FATAL_ERROR
        "In-source builds are not supported. Use a preset, e.g. 'cmake --preset default', "
        "or pick a build folder: 'cmake -S . -B build'. First remove CMakeCache.txt and CMakeFiles/."
    )
endif()
