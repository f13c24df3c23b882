#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Formats the project's own C++ files with clang-format and the .clang-format at the top.
#
# usage: scripts/format.sh [--check]
#   --check  change nothing; list the files that are not formatted and exit 1 when there are any
# Exits 77 when clang-format is missing (CLANG_FORMAT names another binary).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${CLANG_FORMAT:-clang-format}
command -v "$tool" >/dev/null || { echo "$tool is missing (Debian: apt-get install clang-format)" >&2; exit 77; }

# Only the sources the project keeps: never a build tree or anything else lying in the checkout.
folders=(app bench cli core engine platform tests tools translations ui)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}")
else
  mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi

if [[ ${1:-} == --check ]]; then
  unformatted=0
  for f in "${files[@]}"; do
    "$tool" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || { echo "not formatted: $f"; unformatted=1; }
  done
  exit $unformatted
fi
"$tool" --style=file -i "${files[@]}"
