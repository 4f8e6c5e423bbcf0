# Renders a manual page at every width from 60 to 120 columns and checks that
# the program's exact texts come out whole on one line, with their own spaces
# and no others, that the example shows the dialogue for 7 as the program
# writes it, and that sentences are spaced as the language has them.
# Takes MAN, PAGE, LANGUAGE (English or French) and TEXTS, the table of texts.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/texts.cmake")
parite_read_texts("${TEXTS}")
set(texts "")
foreach(name IN LISTS PARITE_TEXT_NAMES)
    list(APPEND texts "${PARITE_TEXT_${name}}")
endforeach()
set(example "${PARITE_TEXT_prompt}7\n${PARITE_TEXT_odd}\n\n${PARITE_TEXT_pause_message}")
if(LANGUAGE STREQUAL "French")
    set(open "« ")
    set(close " »")
    set(badly_spaced "[.!?]  [^ ]") # French puts one space after a full stop
else()
    set(open "“")
    set(close "”")
    set(badly_spaced "”  [^ ]") # a closing quote ends no sentence
endif()

set(faults "")
# From standard input: given a path, man takes the language from its fr/
# folder and sets French spacing itself, which the page must do wherever it is.
foreach(width RANGE 60 120)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=${width} LC_ALL=C.UTF-8 "${MAN}" -l -
        INPUT_FILE "${PAGE}"
        OUTPUT_VARIABLE shown
        ERROR_VARIABLE errors
        RESULT_VARIABLE result
    )
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "test setup: man -l ${PAGE} at ${width} columns failed: ${result} ${errors}")
    endif()
    if(errors) # the page's own fault, such as a line it cannot set
        list(APPEND faults "${width} columns: ${errors}")
    endif()
    foreach(text IN LISTS texts)
        string(FIND "${shown}" "${open}${text}${close}" at)
        if(at EQUAL -1)
            list(APPEND faults "${width} columns: '${open}${text}${close}' is not whole on one line")
        endif()
    endforeach()
    # The example's lines as they are, only indented.
    string(REGEX REPLACE "\n[ ]+" "\n" unindented "${shown}")
    string(FIND "${unindented}" "\n${example}\n" at)
    if(at EQUAL -1)
        list(APPEND faults "${width} columns: the example is not the dialogue for 7")
    endif()
    string(REGEX MATCH "[^\n]*${badly_spaced}[^\n]*" line "${shown}")
    if(line)
        list(APPEND faults "${width} columns: two spaces in '${line}'")
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "${PAGE}:\n${faults}")
endif()
