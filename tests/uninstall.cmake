# Installs the build in the ways a user can and builds the 'uninstall'
# target after each, checking that exactly what was there before is left:
# into a tree holding a file of the user's own in bin/ and an empty folder
# of theirs on the way to the manual; twice into one tree; into a relative
# prefix; into a tree inside a folder the install makes; under a DESTDIR,
# also one written with a trailing or doubled '/'; with a manifest line
# outside the tree, whose file stays. A prefix that a line of the manifest
# or a CMake list cannot carry, that PATH would split, or whose '\' CMake
# would take for a '/', is refused, and nothing is made there; so is a
# relative DESTDIR.
# Takes BUILD and PREFIX, a folder to work in.
function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${PREFIX}/work" RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed: ${result}\n${output}")
    endif()
endfunction()

function(install_into tree)
    run("${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${tree}")
endfunction()

function(uninstall)
    run("${CMAKE_COMMAND}" --build "${BUILD}" --target uninstall)
endfunction()

set(failures "")
function(expect_left case tree there)
    file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
    list(SORT left)
    if(NOT left STREQUAL there)
        set(failures "${failures}${case}: after uninstall, ${tree} holds\n  ${left}\nexpected\n  ${there}\n"
            PARENT_SCOPE)
    endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
file(MAKE_DIRECTORY "${PREFIX}/work")

set(tree "${PREFIX}/over the user's files")
file(WRITE "${tree}/bin/own tool" "")
file(MAKE_DIRECTORY "${tree}/share/man")
install_into("${tree}")
uninstall()
expect_left("over the user's files" "${tree}" "bin;bin/own tool;share;share/man")

install_into("${PREFIX}/work/twice")
install_into("${PREFIX}/work/twice")
uninstall()
expect_left("installed twice" "${PREFIX}/work" "")

install_into("relative tree")
uninstall()
expect_left("relative prefix" "${PREFIX}/work" "")

install_into("${PREFIX}/work/new folder/tree")
uninstall()
expect_left("into a new folder" "${PREFIX}/work" "")

# As a distribution's build stages it: the prefix under an absolute DESTDIR,
# also written with a trailing '/' or doubled ones.
foreach(destdir "${PREFIX}/work/stage" "${PREFIX}/work/stage/" "${PREFIX}/work//stage//")
    run("${CMAKE_COMMAND}" -E env "DESTDIR=${destdir}" "${CMAKE_COMMAND}" --install "${BUILD}" --prefix /usr/local)
    if(NOT EXISTS "${PREFIX}/work/stage/usr/local/bin/parite")
        string(APPEND failures "DESTDIR=${destdir}: nothing was installed under ${PREFIX}/work/stage\n")
    endif()
    uninstall()
    expect_left("under DESTDIR=${destdir}" "${PREFIX}/work" "")
endforeach()

set(beside "${PREFIX}/beside the tree")
file(WRITE "${beside}/own file" "")
install_into("${beside}/tree")
file(APPEND "${BUILD}/install_manifest.txt" "\n${beside}/own file")
uninstall()
expect_left("a manifest line outside the tree" "${beside}" "own file")

# A refused folder name, and what the refusal says.
function(expect_refused refused reason)
    set(tree "${PREFIX}/work/${refused}")
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${tree}" RESULT_VARIABLE result
                    OUTPUT_QUIET ERROR_VARIABLE error)
    if(result EQUAL 0 OR NOT error MATCHES "${reason}" OR EXISTS "${tree}")
        set(failures "${failures}the prefix [${tree}] was not refused as it should be: ${result}\n${error}\n"
            PARENT_SCOPE)
    endif()
endfunction()
expect_refused("line\nbreak" "holds a line break or a ';'")
expect_refused("ends in a line break\n" "holds a line break or a ';'")
expect_refused("semi;colon" "holds a line break or a ';'")
expect_refused("pre:fix" "holds a ':'")
expect_refused([[back\slash]] [[holds a '\\']])
# A relative DESTDIR, which the working folder would decide.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env DESTDIR=stage "${CMAKE_COMMAND}" --install "${BUILD}"
                WORKING_DIRECTORY "${PREFIX}/work" RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(result EQUAL 0 OR NOT error MATCHES "DESTDIR=stage is a relative path")
    string(APPEND failures "a relative DESTDIR was not refused as it should be: ${result}\n${error}\n")
endif()
expect_left("refused prefixes" "${PREFIX}/work" "")

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
