# A text file for Windows users: the project's version and copyright filled
# in, CR LF line ends, and a UTF-8 mark so that Notepad reads its accents.
function(parite_text_for_windows source name)
    configure_file("${source}" "${PROJECT_BINARY_DIR}/text/${name}" @ONLY)
    file(READ "${PROJECT_BINARY_DIR}/text/${name}" text)
    string(REPLACE "\n" "\r\n" text "${text}")
    string(ASCII 239 187 191 utf8_mark)
    file(WRITE "${PROJECT_BINARY_DIR}/${name}" "${utf8_mark}${text}")
endfunction()
