#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Removes what `cmake --install BUILD_DIR` puts below the prefix, and nothing else:
#   [DESTDIR=/stage] scripts/uninstall.sh [BUILD_DIR] [--prefix PREFIX]
# BUILD_DIR is build unless given, PREFIX the build's CMAKE_INSTALL_PREFIX unless given, and
# DESTDIR is honoured as by the install. What the install would write is learnt by installing
# the same build into a scratch folder, so it does not matter how often or where the build was
# installed before. Folders below the prefix that are left empty are removed too; the prefix
# itself stays.
set -euo pipefail
build=build
prefix=
while [[ $# -gt 0 ]]; do
  case "$1" in
    --prefix) prefix=${2:?--prefix needs a folder}; shift 2 ;;
    -*) echo "usage: [DESTDIR=...] $0 [BUILD_DIR] [--prefix PREFIX]" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
[[ -f "$build/cmake_install.cmake" ]] || { echo "$build is not a configured build folder" >&2; exit 2; }
if [[ -z $prefix ]]; then
  prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
fi
[[ $prefix == /* ]] || { echo "the prefix must be a full path: '$prefix'" >&2; exit 2; }
prefix=${prefix%/}
root="${DESTDIR:-}$prefix"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-uninstall.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
env -u DESTDIR cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

removed=0
declare -A folders=()
while IFS= read -r -d '' relative; do
  target="$root/${relative#./}"
  if [[ -e $target || -L $target ]]; then
    rm -f -- "$target"
    removed=$((removed + 1))
  fi
  folder=$(dirname "$target")
  while [[ $folder == "$root"/* ]]; do
    folders[$folder]=1
    folder=$(dirname "$folder")
  done
done < <(cd "$scratch/prefix" && find . \( -type f -o -type l \) -print0)

# Deepest first, so that a folder emptied by its sub-folders' removal goes too.
while IFS= read -r folder; do
  rmdir -- "$folder" 2>/dev/null || true
done < <(printf '%s\n' "${!folders[@]}" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-)
echo "removed $removed files below $root"
