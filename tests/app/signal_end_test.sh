#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SIGTERM, SIGINT and SIGHUP end the real program within 2 s whatever is open, also a modal
# message box and a settings file it cannot write; that failure is told on standard error, as
# no one may be there to close a box at a logout.
#   SCRATCHWELL   the program to run
set -euo pipefail
: "${SCRATCHWELL:?the program to test}"

work=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-signal.XXXXXX")
pid=
trap '[[ -n $pid ]] && kill -9 "$pid" 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Root writes any file: as root the program runs as nobody, who may read the settings only.
as=()
if [[ $(id -u) == 0 ]]; then as=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi

# Starts the program on the settings "$1" (extra lines for [Options]) and, once it has had time
# to load its status window, sends signal $2; checks that it ends within 2 s. Prints what it
# wrote to stderr. Returns 1 when it had not loaded the window yet (nothing was saved).
attempt() {
  local more=$1 signal=$2 settle=$3
  rm -rf "$work/config" "$work/runtime" "$work/W"
  mkdir -p "$work/config/Scratchwell" "$work/runtime" "$work/W"
  touch "$work/W/file"
  printf '[Options]\nValidate=0\n%s\n' "$more" >"$work/config/Scratchwell/Scratchwell.ini"
  if [[ ${#as[@]} -gt 0 ]]; then
    chown 65534:65534 "$work/runtime"
  else
    chmod 0444 "$work/config/Scratchwell/Scratchwell.ini"
    chmod 0555 "$work/config/Scratchwell"
  fi
  chmod 700 "$work/runtime"
  env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    "${as[@]}" "$SCRATCHWELL" /s >"$work/out" 2>"$work/err" &
  pid=$!
  sleep "$settle"
  kill -s "$signal" "$pid"
  local start ended=0
  start=$(date +%s%N)
  while kill -0 "$pid" 2>/dev/null; do
    if (( ($(date +%s%N) - start) / 1000000 > 5000 )); then break; fi
    if [[ -z $(ps -o stat= -p "$pid" | grep -v Z) ]]; then break; fi
    sleep 0.05
  done
  local elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  if kill -0 "$pid" 2>/dev/null && [[ -n $(ps -o stat= -p "$pid" | grep -v Z) ]]; then
    kill -9 "$pid"
    ended=1
  fi
  wait "$pid" 2>/dev/null || true
  pid=
  chmod -R u+w "$work/config"
  if [[ $ended == 1 ]] || (( elapsed > 2000 )); then
    fail "$signal with '$more': still running $elapsed ms after the signal"
    return 0
  fi
  grep -q '^scratchwell: the settings could not be saved: ' "$work/err" || return 1
  if grep -q 'QMessageBox\|could NOT be saved' "$work/err"; then fail "$signal: a box was asked for"; fi
  return 0
}

folders="FolderCount=1
TempFolder1=$work/W/"
# /usr is never watched: the window tells so in a warning box, open when the signal comes.
boxed="FolderCount=2
TempFolder1=$work/W/
TempFolder2=/usr/"
for signal in TERM INT HUP; do
  for more in "$folders" "$boxed"; do
    done_=0
    for settle in 2 4 8; do
      if attempt "$more" "$signal" "$settle"; then done_=1; break; fi
    done
    [[ $done_ == 1 ]] || fail "$signal: the program never came far enough to save anything"
  done
done

if [[ $failures -gt 0 ]]; then exit 1; fi
echo "all signal checks passed"
