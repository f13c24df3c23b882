#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gives every tracked source, build and script file the project's SPDX licence line, in its
# first lines and in the comment syntax of its type. Files that carry it already are left as
# they are, so running it again changes nothing.
#   scripts/spdx.sh           add the line where it is missing
#   scripts/spdx.sh --check   only name the files without it; exits 1 if there are any
# Pictures, translations (lupdate rewrites them) and the documents are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly tag="SPDX-License-Identifier: GPL-3.0-or-later"
check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# The comment that carries the tag in a file, or nothing for a file that gets none.
comment_for() {
  case "$1" in
    *.cpp|*.h|*.h.in) echo "// $tag" ;;
    *.sh|*.py|*.cmake|*CMakeLists.txt|*.supp|*.desktop|.ci/*|debian/rules|debian/*.install|\
    debian/*.links|debian/*.manpages|debian/*.lintian-overrides|debian/watch|debian/tests/*)
      echo "# $tag" ;;
    *.xml|*.metainfo.xml) echo "<!-- $tag -->" ;;
    *.[1-8]) echo ".\\\" $tag" ;;
    *) ;;
  esac
}

# Where the tag goes: after a "#!" line or an XML declaration, which must stay first.
insert_line() {
  local first
  IFS= read -r first < "$1" || true
  case "$first" in
    '#!'*|'<?xml'*) echo 2 ;;
    *) echo 1 ;;
  esac
}

missing=()
while IFS= read -r -d '' file; do
  [[ -f "$file" && ! -L "$file" ]] || continue
  comment=$(comment_for "$file")
  [[ -n "$comment" ]] || continue
  head -n 5 "$file" | grep -qF "$tag" && continue
  missing+=("$file")
  $check && continue
  at=$(insert_line "$file")
  tmp=$(mktemp)
  if [[ $at -eq 1 ]]; then
    { printf '%s\n' "$comment"; cat "$file"; } > "$tmp"
  else
    { head -n 1 "$file"; printf '%s\n' "$comment"; tail -n +2 "$file"; } > "$tmp"
  fi
  # Keep the file's mode (scripts stay executable).
  cat "$tmp" > "$file"
  rm -f "$tmp"
done < <(git ls-files -z)

if $check; then
  if [[ ${#missing[@]} -gt 0 ]]; then
    printf 'no "%s" line in the first lines of:\n' "$tag" >&2
    printf '  %s\n' "${missing[@]}" >&2
    echo "run scripts/spdx.sh to add it" >&2
    exit 1
  fi
  exit 0
fi
[[ ${#missing[@]} -eq 0 ]] || printf 'added the licence line to %d files\n' "${#missing[@]}"
