#!/bin/sh
# Run by the 'uninstall' target: removes the files the install's MANIFEST
# lists, then the folders it made (NEW_FOLDERS), deepest first, each only
# once it is empty. NEW_FOLDERS starts with the tree installed into and the
# DESTDIR it was installed under, the manifest's paths being without it; a
# path neither in it nor on the way to it was not written by that install,
# and stays. In sh, since a path may hold what a CMake list cannot.
set -u
LC_ALL=C
export LC_ALL
manifest=$1
new_folders=$2
if [ ! -f "$manifest" ] || [ ! -f "$new_folders" ]; then
    echo "nothing to uninstall: $manifest or $new_folders is missing; they are written by cmake --install" >&2
    exit 1
fi
{
    IFS= read -r root || root=
    IFS= read -r destdir || destdir=
} <"$new_folders"
case $root in
/*) ;;
*)
    echo "cannot uninstall: $new_folders does not start with the installed tree" >&2
    exit 1
    ;;
esac
root=${root%/}
while IFS= read -r file || [ -n "$file" ]; do # its last line has no line end
    file=$destdir$file # CMake's manifest leaves DESTDIR out
    case $file in
    "$root"/*) ;;
    *) continue ;;
    esac
    if [ -e "$file" ] || [ -L "$file" ]; then
        echo "Removing: $file"
        rm -f -- "$file"
    fi
done <"$manifest"
# A folder sorts after the folders that hold it.
sed 1,2d -- "$new_folders" | sort -ru | while IFS= read -r folder; do
    case $folder in
    "$root" | "$root"/*) ;;
    *)
        case $root in
        "$folder"/*) ;; # made on the way to the tree
        *) continue ;;
        esac
        ;;
    esac
    if rmdir -- "$folder" 2>/dev/null; then
        echo "Removed folder: $folder"
    fi
done
rm -f -- "$manifest" "$new_folders"
