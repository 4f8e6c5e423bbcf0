# Configures the project with install folders it cannot use and checks that
# the configure stops and says why: a '\', which CMake would take for a '/',
# in the prefix or a folder; a ':' in a folder the build tree repeats, given
# with a type or without (GNUInstallDirs then makes it a ';'), relative or
# absolute, or reached through the folder that holds it.
# Takes SOURCE (the project) and WORK, a folder to work in.
cmake_minimum_required(VERSION 3.25)

# Each row: a name; the configure's argument; the variable its message
# names; the reason it gives.
set(rows
    [[prefix_backslash|-DCMAKE_INSTALL_PREFIX=/opt/pf\b|CMAKE_INSTALL_PREFIX|holds a '\', which CMake takes for a '/']]
    [[libexec_backslash|-DCMAKE_INSTALL_LIBEXECDIR=lib\exec|CMAKE_INSTALL_LIBEXECDIR|holds a '\', which CMake takes for a '/']]
    [[libexec_colon|-DCMAKE_INSTALL_LIBEXECDIR=lib:exec|CMAKE_INSTALL_LIBEXECDIR|holds a ':']]
    [[libexec_typed_colon|-DCMAKE_INSTALL_LIBEXECDIR:PATH=lib:exec|CMAKE_INSTALL_LIBEXECDIR|holds a ':']]
    [[bin_colon|-DCMAKE_INSTALL_BINDIR=b:in|CMAKE_INSTALL_BINDIR|holds a ':']]
    [[doc_absolute_colon|-DCMAKE_INSTALL_DOCDIR=/usr/local/share/d:oc|CMAKE_INSTALL_DOCDIR|holds a ':']]
    [[share_colon|-DCMAKE_INSTALL_DATAROOTDIR=sh:are|CMAKE_INSTALL_MANDIR|holds a ':']]
)

file(REMOVE_RECURSE "${WORK}")
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 name)
    list(GET row 1 argument)
    list(GET row 2 variable)
    list(GET row 3 reason)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/${name}" -DBUILD_TESTING=OFF -DPARITE_TEST_WINDOWS=OFF
                "${argument}"
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output
        RESULT_VARIABLE result
    )
    string(REGEX REPLACE "\n +" " " output "${output}") # CMake wraps its errors
    string(FIND "${output}" "${variable} (" named)
    string(FIND "${output}" "${reason}" said)
    if(result EQUAL 0 OR named EQUAL -1 OR said EQUAL -1)
        # The other rows still run; the script then fails.
        message(SEND_ERROR "${name}: ${argument} gave ${result}, not ${variable}'s refusal (${reason}):\n${output}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
