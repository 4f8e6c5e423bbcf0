# Reads the one table of what users read, src/texts.h, into PARITE_TEXT_<name>
# for each of its TEXT(name, "text") lines, and their names into
# PARITE_TEXT_NAMES; for the project and for cmake -P scripts alike.
function(parite_read_texts file)
    file(STRINGS "${file}" lines REGEX "^TEXT")
    set(names "")
    foreach(line IN LISTS lines)
        # The C compiler would read an escape that this line takes as it stands.
        if(NOT line MATCHES "^TEXT\\(([a-z_]+), \"([^\"\\\\]*)\"\\)$")
            message(FATAL_ERROR "${file}: not a TEXT(name, \"text\") line without \" or \\ in its text: ${line}")
        endif()
        set(PARITE_TEXT_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
        list(APPEND names ${CMAKE_MATCH_1})
    endforeach()
    if(NOT names)
        message(FATAL_ERROR "${file} holds no TEXT line")
    endif()
    set(PARITE_TEXT_NAMES "${names}" PARENT_SCOPE)
endfunction()
