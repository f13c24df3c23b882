#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The programs find their libraries only where the system keeps them: started from a folder
# that holds a library of the same name (anyone can leave one in /tmp), they neither load it
# nor fail on it, and they carry no run path of their own.
#   library_search_test.sh PROGRAM...
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-libsearch.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
fail=0
for program in "$@"; do
  # Every library the program loads, planted as a file that cannot be loaded.
  while read -r library; do
    printf 'not a library\n' >"$work/$library"
  done < <(ldd "$program" | awk '$2 == "=>" { print $1 }')
  if ! out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/runtime" ASAN_OPTIONS=detect_leaks=0 "$program" --version 2>&1); then
    echo "$(basename "$program") started from a folder holding libraries of its names: $out" >&2
    fail=1
  fi
  if path=$(readelf -d "$program" | grep -E '\((RPATH|RUNPATH)\)'); then
    echo "$(basename "$program") carries a run path: $path" >&2
    fail=1
  fi
done
exit "$fail"
