# CPack's External script for the tgz and the zip: packs the staged tree
# under one top folder, members in byte order of their names, owned by 0/0
# in the tgz and with no owner at all in the zip, each member's time
# SOURCE_DATE_EPOCH where that is set. CPack's own archive generators list
# members in the folders' order, which the file system decides, and record
# the builder as owner.
set(top "${CPACK_PACKAGE_FILE_NAME}")
get_filename_component(stage "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
set(archive "${CPACK_TOPLEVEL_DIRECTORY}/${top}.${CPACK_PARITE_ARCHIVE}")
file(REMOVE "${archive}")

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${stage}" RESULT_VARIABLE result ERROR_VARIABLE error
                    OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed: ${result}\n${error}")
    endif()
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(time "@$ENV{SOURCE_DATE_EPOCH}")
endif()

if(CPACK_PARITE_ARCHIVE STREQUAL "zip")
    # Files only, as CPack's zip held them; -X leaves out the Unix owner
    # and the extra time fields. zip takes each file's own time.
    file(GLOB_RECURSE members RELATIVE "${stage}" "${stage}/${top}/*")
    list(SORT members)
    if(DEFINED time)
        run(touch --no-dereference --date=${time} -- ${members})
    endif()
    run(zip -q -X -D -9 "${archive}" -- ${members})
else()
    set(options --sort=name --owner=root:0 --group=root:0 --format=gnu)
    if(DEFINED time)
        list(APPEND options --mtime=${time})
    endif()
    run(tar ${options} -cf "${archive}.tar" -- "${top}")
    run(gzip -9n "${archive}.tar")
    file(RENAME "${archive}.tar.gz" "${archive}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${archive}")
