#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the end-to-end tests share: a temporary home for the program, waiting for windows,
# starting and ending the program, screenshots, reading the settings file. Sourced by each
# test after `set -euo pipefail`; the test calls xsession_start itself.
#   SCRATCHWELL        the program to run
#   E2E_SHOTS          where the screenshots go (kept for a look by eye)
#   E2E_TIMEOUT        seconds to wait for a window (longer for sanitizer builds)

here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
# shellcheck source=xsession.sh
source "$here/xsession.sh"

: "${SCRATCHWELL:?the program to test}"
shots=${E2E_SHOTS:-$PWD/e2e-shots}
wait_s=${E2E_TIMEOUT:-15}
mkdir -p "$shots"
rm -f "$shots"/*.png

work=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-e2e.XXXXXX")
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME/Scratchwell" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ini=$XDG_CONFIG_HOME/Scratchwell/Scratchwell.ini
watched=$work/watched
mkdir -p "$watched"
pids=()

# Settings that watch $watched, with the status window stored at LEFT TOP [STAYONTOP].
configure() {
  cat >"$ini" <<INI
[Options]
FolderCount=1
TempFolder1=$watched/
[StatusWindow]
Left=$1
Top=$2
StayOnTop=${3:-0}
INI
}

cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -f $work/app.log ]] && { echo "--- program output"; cat "$work/app.log"; } >&2
  [[ -n ${DISPLAY:-} ]] && import -window root "$shots/failure.png" 2>/dev/null || true
  exit 1
}
step() { echo "== $*"; }

regex() { sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$1"; }

# The id of the visible window named exactly $1, waiting for it to appear.
window_named() {
  local i id
  for i in $(seq $((wait_s * 10))); do
    # A search fails outright when a window goes away while it is being read (the contents
    # window's progress window lives for milliseconds); it is simply asked again.
    id=$(xdotool search --onlyvisible --name "^$(regex "$1")\$" 2>/dev/null | head -n1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

gone_named() {
  local i
  for i in $(seq $((wait_s * 10))); do
    xdotool search --onlyvisible --name "^$(regex "$1")\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

start_app() {
  "$SCRATCHWELL" "$@" >>"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
}

wait_exit() {
  local pid=$1 i
  for i in $(seq $((wait_s * 10))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
    sleep 0.1
  done
  return 124
}

# Absolute geometry of a window: X Y W H.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                           /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

centre_of() {
  local x y w h
  read -r x y w h < <(geometry "$1")
  echo $((x + w / 2)) $((y + h / 2))
}

shot() { import -window root "$shots/$1.png"; }

# The status window: the program's visible window named after the program, sized in twips.
status_window() {
  local id
  for id in $(timeout "$wait_s" xdotool search --sync --onlyvisible --class scratchwell 2>/dev/null); do
    [[ $(xdotool getwindowname "$id") == scratchwell ]] && { echo "$id"; return 0; }
  done
  return 1
}

# A right-click on the status window; waits (up to 5 s) until the menu has been mapped, since
# keys typed before that go to the window beneath it.
context_menu() {
  local cx cy before i
  before=$( (xdotool search --onlyvisible --class scratchwell 2>/dev/null || true) | wc -l)
  read -r cx cy < <(centre_of "$status")
  xdotool mousemove "$cx" "$cy" click 3
  for i in $(seq 50); do
    (($( (xdotool search --onlyvisible --class scratchwell 2>/dev/null || true) | wc -l) > before)) && break
    sleep 0.1
  done
  sleep 0.2
}

ini_value() {  # section key
  awk -F= -v s="[$1]" -v k="$2" '$0==s{in_s=1;next} /^\[/{in_s=0} in_s && $1==k{print substr($0, length(k)+2)}' "$ini"
}

# Fails unless the settings hold what the unload writes for a window at pixel X Y (15 twips a
# pixel at 96 DPI) and, when given, StayOnTop.
stored_place_is() {  # x y [stayontop]
  local left top
  left=$(ini_value StatusWindow Left) top=$(ini_value StatusWindow Top)
  [[ $left == $(($1 * 15)) && $top == $(($2 * 15)) ]] || fail "the stored place is $left,$top, not $(($1 * 15)),$(($2 * 15))"
  [[ -z ${3:-} || $(ini_value StatusWindow StayOnTop) == "$3" ]] ||
    fail "StayOnTop is '$(ini_value StatusWindow StayOnTop)', not $3"
}

# The test's StatusNotifierItem tools (watcher, item properties, menu clicks).
sni() { /usr/bin/python3 "$here/sni.py" "$@"; }

