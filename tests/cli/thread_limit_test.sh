#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scratchwell-cli under a limit of one process for its user, so that no thread can be made
# (RLIMIT_NPROC): the scan, the listing with an age and the clear give what they give without
# the limit. Root is not bound by the limit, so as root the tool runs as nobody.
set -euo pipefail
cli=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

as_user=()
if [[ $(id -u) -eq 0 ]]; then
  if ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
    echo "root cannot be limited and there is no nobody to run as"; exit 77
  fi
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
run() {  # run LIMITED(0|1) ARGS...: the tool as the test's user, with or without the limit
  local limited=$1; shift
  local limit=()
  # The leak check of a sanitized build stops the program from a thread of its own.
  [[ $limited == 1 ]] && limit=(env ASAN_OPTIONS=detect_leaks=0 prlimit --nproc=1)
  "${as_user[@]}" env HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" \
    "${limit[@]}" "$cli" "$@"
}
# The limit must bind: a shell under it cannot start another process.
if "${as_user[@]}" prlimit --nproc=1 sh -c '/bin/true' 2>/dev/null; then
  echo "the process limit does not bind here"; exit 77
fi

# Enough folders, files and processes that every part of a scan and a clear would use threads.
make_tree() {
  local root=$1
  for d in $(seq 1 60); do
    mkdir -p "$root/d$d/sub"
    for f in $(seq 1 8); do : >"$root/d$d/f$f"; done
    : >"$root/d$d/sub/keep.log"
  done
}
for t in free limited; do make_tree "$work/$t"; done
[[ -z ${as_user[*]} ]] || chown -R nobody "$work"

fail=0
check() {  # check WHAT ARGS...: the same output and exit status with and without the limit
  local what=$1; shift
  local free limited free_code=0 limited_code=0
  free=$(run 0 --folder "$work/free" --exclude log "$@" 2>&1) || free_code=$?
  limited=$(run 1 --folder "$work/limited" --exclude log "$@" 2>&1) || limited_code=$?
  if [[ "${limited//limited/free}" != "$free" || $limited_code -ne $free_code ]]; then
    echo "FAIL: $what: without the limit (exit $free_code):"; echo "$free" | head -5
    echo "under it (exit $limited_code):"; echo "$limited" | head -5
    fail=1
  fi
}
check "status" status
check "list" list
check "list with an age" --keep-newer 60 list --kept
check "clear" clear
check "status after the clear" status
for t in free limited; do
  left=$(find "$work/$t" -type f | wc -l)
  [[ $left -eq 60 ]] || { echo "FAIL: $t: $left files left, wanted the 60 excluded"; fail=1; }
done
exit $fail
