# Renders a manual page at every width from 60 to 120 columns and checks that
# the program's exact texts come out whole on one line, with their own spaces
# and no others, and that sentences are spaced as the language has them.
# Takes MAN, PAGE and LANGUAGE (English or French).
set(texts "Donnez un entier : " "Il est impair." " Il est pair." "Appuyez sur une touche pour continuer...")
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
    string(REGEX MATCH "[^\n]*${badly_spaced}[^\n]*" line "${shown}")
    if(line)
        list(APPEND faults "${width} columns: two spaces in '${line}'")
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "${PAGE}:\n${faults}")
endif()
