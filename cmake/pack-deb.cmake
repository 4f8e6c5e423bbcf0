# CPack's External script for the .deb, made as Debian's own tools make one:
# executables stripped as dh_strip strips them, their debug symbols in a
# -dbgsym package beside it, Depends from dpkg-shlibdeps, Installed-Size
# counted as dpkg-gencontrol counts it, and dpkg-deb building it owned by
# root, in name order, its times clamped to SOURCE_DATE_EPOCH. CPack's DEB generator adds up the folders' sizes as the
# file system reports them, and has no Multi-Arch field.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(package "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.deb")
set(scratch "${CPACK_TOPLEVEL_DIRECTORY}/deb-scratch")
file(REMOVE_RECURSE "${root}/DEBIAN" "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

function(run output)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${scratch}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE out ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed: ${result}\n${error}")
    endif()
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*")
list(SORT files)

set(executables "")
foreach(file IN LISTS files)
    file(READ "${root}/${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        list(APPEND executables "${root}/${file}")
    endif()
endforeach()

# The detached debug symbols, as dh_strip keeps them for the -dbgsym
# package: each executable's debug sections, compressed, under its build id.
set(debug_root "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-root")
file(REMOVE_RECURSE "${debug_root}")
set(build_ids "")
foreach(executable IN LISTS executables)
    run(notes readelf --notes "${executable}")
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
        message(FATAL_ERROR "${executable} has no build id for its debug symbols")
    endif()
    set(debug_file "${debug_root}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
    list(APPEND build_ids "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    get_filename_component(debug_folder "${debug_file}" DIRECTORY)
    file(MAKE_DIRECTORY "${debug_folder}")
    run(ignored "${CPACK_PARITE_OBJCOPY}" --only-keep-debug --compress-debug-sections "${executable}" "${debug_file}")
    file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

if(executables)
    run(ignored "${CPACK_PARITE_STRIP}" --remove-section=.comment --remove-section=.note ${executables})
    # dpkg-shlibdeps looks for debian/control in its working folder.
    file(WRITE "${scratch}/debian/control" "")
    run(depends dpkg-shlibdeps -O ${executables})
    string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
endif()

# Builds TARGET from the tree at TREE, with the control fields HEAD, then
# Installed-Size, then TAIL. Installed-Size is 1 KiB for each folder, the
# top one too, and each file's size in KiB, rounded up.
function(pack_deb tree target head tail)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
    file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
    list(REMOVE_ITEM folders ${files})
    list(SORT files)
    list(LENGTH folders size)
    math(EXPR size "${size} + 1")
    set(md5sums "")
    foreach(file IN LISTS files)
        if(IS_SYMLINK "${tree}/${file}")
            math(EXPR size "${size} + 1") # as a folder; dpkg sums regular files only
            continue()
        endif()
        file(SIZE "${tree}/${file}" bytes)
        math(EXPR size "${size} + (${bytes} + 1023) / 1024")
        file(MD5 "${tree}/${file}" md5)
        string(APPEND md5sums "${md5}  ${file}\n")
    endforeach()
    # dpkg-deb wants the control folder and its files readable by all,
    # whatever the umask.
    file(MAKE_DIRECTORY "${tree}/DEBIAN")
    file(WRITE "${tree}/DEBIAN/control" "${head}Installed-Size: ${size}\n${tail}")
    file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
    file(CHMOD "${tree}/DEBIAN" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
               WORLD_EXECUTE)
    file(CHMOD "${tree}/DEBIAN/control" "${tree}/DEBIAN/md5sums" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
               WORLD_READ)
    file(REMOVE "${target}")
    run(ignored dpkg-deb --root-owner-group --build "${tree}" "${target}")
    file(REMOVE_RECURSE "${tree}/DEBIAN")
endfunction()

set(name "${CPACK_PACKAGE_NAME}")
set(version "${CPACK_PACKAGE_VERSION}")
string(REPLACE "\n" "\n " description "${CPACK_PACKAGE_DESCRIPTION}")
set(head "Package: ${name}\n"
    "Version: ${version}\n"
    "Architecture: ${CPACK_PARITE_ARCHITECTURE}\n"
    "Maintainer: ${CPACK_PARITE_MAINTAINER}\n")
set(tail "")
if(executables)
    list(APPEND tail "Depends: ${depends}\n")
endif()
list(APPEND tail "Section: utils\n"
    "Priority: optional\n"
    "Multi-Arch: foreign\n"
    "Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n"
    " ${description}\n")
string(JOIN "" head ${head})
string(JOIN "" tail ${tail})
pack_deb("${root}" "${package}" "${head}" "${tail}")
set(CPACK_EXTERNAL_BUILT_PACKAGES "${package}")

# The -dbgsym package, with the fields dh_gencontrol gives one, its
# documentation folder a link to the program's.
if(build_ids)
    string(REPLACE "${name}_" "${name}-dbgsym_" debug_package "${package}")
    file(MAKE_DIRECTORY "${debug_root}/usr/share/doc")
    file(CREATE_LINK "${name}" "${debug_root}/usr/share/doc/${name}-dbgsym" SYMBOLIC)
    list(SORT build_ids)
    string(JOIN " " build_ids ${build_ids})
    string(JOIN "" head "Package: ${name}-dbgsym\n" "Source: ${name}\n" "Version: ${version}\n"
           "Auto-Built-Package: debug-symbols\n" "Architecture: ${CPACK_PARITE_ARCHITECTURE}\n"
           "Maintainer: ${CPACK_PARITE_MAINTAINER}\n")
    string(JOIN "" tail "Depends: ${name} (= ${version})\n" "Section: debug\n" "Priority: optional\n"
           "Description: debug symbols for ${name}\n" "Build-Ids: ${build_ids}\n")
    pack_deb("${debug_root}" "${debug_package}" "${head}" "${tail}")
    list(APPEND CPACK_EXTERNAL_BUILT_PACKAGES "${debug_package}")
endif()
