# CPack's External script for the .deb, made as Debian's own tools make one:
# executables stripped as dh_strip strips them, Depends from
# dpkg-shlibdeps, Installed-Size counted as dpkg-gencontrol counts it, and
# dpkg-deb building it owned by root, in name order, its times clamped to
# SOURCE_DATE_EPOCH. CPack's DEB generator adds up the folders' sizes as the
# file system reports them, and has no Multi-Arch field.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(package "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.deb")
set(scratch "${CPACK_TOPLEVEL_DIRECTORY}/deb-scratch")
file(REMOVE_RECURSE "${root}/DEBIAN" "${scratch}")
file(REMOVE "${package}")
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
file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
list(REMOVE_ITEM folders ${files})
list(SORT files)

set(executables "")
foreach(file IN LISTS files)
    file(READ "${root}/${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        list(APPEND executables "${root}/${file}")
    endif()
endforeach()
if(executables)
    run(ignored "${CPACK_PARITE_STRIP}" --remove-section=.comment --remove-section=.note ${executables})
    # dpkg-shlibdeps looks for debian/control in its working folder.
    file(WRITE "${scratch}/debian/control" "")
    run(depends dpkg-shlibdeps -O ${executables})
    string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
endif()

# 1 KiB for each folder, the top one too; each file's size in KiB, rounded up.
list(LENGTH folders size)
math(EXPR size "${size} + 1")
set(md5sums "")
foreach(file IN LISTS files)
    file(SIZE "${root}/${file}" bytes)
    math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    file(MD5 "${root}/${file}" md5)
    string(APPEND md5sums "${md5}  ${file}\n")
endforeach()

string(REPLACE "\n" "\n " description "${CPACK_PACKAGE_DESCRIPTION}")
set(control "Package: ${CPACK_PACKAGE_NAME}\n"
    "Version: ${CPACK_PACKAGE_VERSION}\n"
    "Architecture: ${CPACK_PARITE_ARCHITECTURE}\n"
    "Maintainer: ${CPACK_PARITE_MAINTAINER}\n"
    "Installed-Size: ${size}\n")
if(executables)
    list(APPEND control "Depends: ${depends}\n")
endif()
list(APPEND control "Section: utils\n"
    "Priority: optional\n"
    "Multi-Arch: foreign\n"
    "Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n"
    " ${description}\n")
string(JOIN "" control ${control})

# dpkg-deb wants the control folder and its files readable by all, whatever
# the umask.
file(MAKE_DIRECTORY "${root}/DEBIAN")
file(WRITE "${root}/DEBIAN/control" "${control}")
file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")
file(CHMOD "${root}/DEBIAN" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
           WORLD_EXECUTE)
file(CHMOD "${root}/DEBIAN/control" "${root}/DEBIAN/md5sums" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
run(ignored dpkg-deb --root-owner-group --build "${root}" "${package}")
file(REMOVE_RECURSE "${root}/DEBIAN")
set(CPACK_EXTERNAL_BUILT_PACKAGES "${package}")
