#!/bin/sh
# Run by the 'uninstall' target: removes the files the install's MANIFEST
# lists, then the folders it made (NEW_FOLDERS), deepest first, each only
# once it is empty. In sh, since a path may hold what a CMake list cannot.
set -u
manifest=$1
new_folders=$2
if [ ! -f "$manifest" ]; then
    echo "nothing to uninstall: $manifest does not exist; it is written by cmake --install" >&2
    exit 1
fi
while IFS= read -r file || [ -n "$file" ]; do # its last line has no line end
    if [ -e "$file" ] || [ -L "$file" ]; then
        echo "Removing: $file"
        rm -f -- "$file"
    fi
done <"$manifest"
if [ -f "$new_folders" ]; then
    # A folder sorts after the folders that hold it.
    LC_ALL=C sort -ru -- "$new_folders" | while IFS= read -r folder; do
        if rmdir -- "$folder" 2>/dev/null; then
            echo "Removed folder: $folder"
        fi
    done
fi
rm -f -- "$manifest" "$new_folders"
