#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real scratchwell program under Xvfb with a real tray host, as a user would.
#   SCRATCHWELL        the program to run
#   E2E_SHOTS          where the screenshots go (kept for a look by eye)
#   E2E_TIMEOUT        seconds to wait for a window (longer for sanitizer builds)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
unset DBUS_SESSION_BUS_ADDRESS  # the xembed tray of the X session, not a desktop's D-Bus tray
export QT_QPA_PLATFORM=xcb

xsession_start
# ---------------------------------------------------------------------------------------
step "first run: the request, then the options dialog"
start_app
request=$(window_named "Scratchwell - Request:") || fail "no first-run request"
shot first-run-request
xdotool key Return
window_named "Options" >/dev/null || fail "no options dialog after the request"
shot first-run-options
xdotool key Escape  # first-run Cancel is Exit: the program ends at once
wait_exit "$app_pid" || fail "Exit of the first-run options dialog did not end the program"
[[ ! -s $ini ]] || ! grep -q '^FolderCount=[1-9]' "$ini" || fail "the first run wrote folders"

# ---------------------------------------------------------------------------------------
step "configured folder: /s shows the counts, the tray icon carries the tip"
mkdir -p "$watched/sub"
echo a >"$watched/a.txt"; echo b >"$watched/b.tmp"; echo c >"$watched/sub/c.txt"
echo keep >"$watched/keep.bak"
cat >"$ini" <<INI
[Options]
FolderCount=1
TempFolder1=$watched/
ExclusionCount=1
Exclusion1=bak
INI
start_app /s
first_pid=$app_pid
status=$(status_window) || fail "no status window with /s"
read -r _ _ w h < <(geometry "$status")
[[ "$w x $h" == "158 x 58" ]] || fail "status window is $w x $h pixels, not 2370 x 870 twips"
tray_icon=$(window_named "3 file(s) in 1 folder(s)") || fail "no tray icon with the tip"
xwininfo -tree -id "$(xdotool search --class trayer | tail -n1)" -root | grep "3 file(s) in 1 folder(s)" >/dev/null ||
  xwininfo -root -tree | grep -A5 '"panel"' | grep "3 file(s) in 1 folder(s)" >/dev/null ||
  fail "the tray icon is not embedded in the tray host"
shot status-window

# ---------------------------------------------------------------------------------------
step "a double-click on the status window opens the contents window on the watched folder"
read -r cx cy < <(centre_of "$status")
xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 60 1
contents=$(window_named "Viewing folders:") || fail "no contents window after a double-click"
read -r _ _ cw ch < <(geometry "$contents")
[[ "$cw x $ch" == "493 x 230" ]] || fail "contents window is $cw x $ch pixels, not 7395 x 3450 twips"
sleep 1  # the list is filled as the window first shows
shot contents-window
xdotool windowfocus --sync "$contents" key Escape
gone_named "Viewing folders:" || fail "Escape did not close the contents window"

# ---------------------------------------------------------------------------------------
step "a second instance is refused"
start_app
second_pid=$app_pid
window_named "Scratchwell - Duplicate Instance..." >/dev/null || fail "no duplicate-instance message"
shot duplicate-instance
xdotool key Return
wait_exit "$second_pid" || fail "the second instance did not end"
kill -0 "$first_pid" || fail "the first instance went away"

# ---------------------------------------------------------------------------------------
step "tray menu"
read -r tx ty < <(centre_of "$tray_icon")
xdotool mousemove "$tx" "$ty" click 3
sleep 0.5
shot tray-menu
xdotool key Escape
sleep 0.3

step "context menu opens the contents window, the options dialog and the About box"
for item in "t:Viewing folders:" "o:Options" "a:About Scratchwell"; do
  key=${item%%:*} title=${item#*:}
  context_menu
  xdotool key "$key"
  window_named "$title" >/dev/null || fail "\"$title\" did not open"
  sleep 0.5
  shot "window-$key"
  xdotool key Escape
  gone_named "$title" || fail "\"$title\" did not close on Escape"
  sleep 0.3
done

step "context menu: Clear Folders empties the folder, the excluded file stays"
context_menu
shot context-menu
xdotool key c
window_named "Folders empty" >/dev/null || fail "the tip did not turn to Folders empty"
left=$(cd "$watched" && find . -mindepth 1 | sort | tr '\n' ' ')
[[ $left == "./keep.bak " ]] || fail "after clearing the folder holds: $left"
shot after-clear

step "Hide, then a double-click on the tray icon brings the window back, in its place"
read -r hx hy _ _ < <(geometry "$status")
context_menu
xdotool key h
gone_named scratchwell || true
xdotool search --onlyvisible --name '^scratchwell$' >/dev/null 2>&1 && fail "Hide left the window shown"
xdotool mousemove "$tx" "$ty" click --repeat 2 --delay 60 1
status=$(status_window) || fail "the tray double-click did not show the window"
read -r sx sy _ _ < <(geometry "$status")
[[ "$sx,$sy" == "$hx,$hy" ]] || fail "the window came back at $sx,$sy, not $hx,$hy"

step "Hide again, then a single click on the tray icon brings the window back"
context_menu
xdotool key h
gone_named scratchwell || true
xdotool search --onlyvisible --name '^scratchwell$' >/dev/null 2>&1 && fail "Hide left the window shown"
xdotool mousemove "$tx" "$ty" click 1
status=$(status_window) || fail "a tray click did not show the window"

step "drag moves the window at release"
read -r x0 y0 _ _ < <(geometry "$status")
xdotool mousemove $((x0 + 20)) $((y0 + 20)) mousedown 1
for d in 10 20 30 40; do xdotool mousemove $((x0 + 20 + d)) $((y0 + 20 + d * 3 / 4)); sleep 0.05; done
sleep 0.2
shot dragging
xdotool mouseup 1
sleep 0.3
read -r x1 y1 _ _ < <(geometry "$status")
[[ "$((x1 - x0)),$((y1 - y0))" == "40,30" ]] || fail "drag moved the window by $((x1 - x0)),$((y1 - y0))"

step "Stay On Top is written at once; Exit writes Left, Top and StayOnTop"
context_menu
xdotool key s
for i in $(seq 30); do [[ $(ini_value StatusWindow StayOnTop) == 1 ]] && break; sleep 0.1; done
[[ $(ini_value StatusWindow StayOnTop) == 1 ]] || fail "StayOnTop not written at once"
status=$(status_window) || fail "no status window after Stay On Top"  # the flag makes a new X window
context_menu
xdotool key e
wait_exit "$first_pid" || fail "Exit did not end the program"
stored_place_is "$x1" "$y1" 1

# ---------------------------------------------------------------------------------------
step "a killed instance does not block the next start; it comes back where it was left"
start_app
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null || true
start_app /s
status=$(status_window) || fail "the start after a killed instance was refused"
read -r x2 y2 _ _ < <(geometry "$status")
[[ "$x2,$y2" == "$x1,$y1" ]] || fail "the window came back at $x2,$y2, not $x1,$y1"
xdotool search --onlyvisible --name "Duplicate Instance" >/dev/null 2>&1 && fail "duplicate message after a killed instance"

step "tray menu Exit ends the program"
tray_icon=$(window_named "Folders empty") || fail "no tray icon"
read -r tx ty < <(centre_of "$tray_icon")
xdotool mousemove "$tx" "$ty" click 3
sleep 0.5
xdotool key x
wait_exit "$app_pid" || fail "tray Exit did not end the program"

# ---------------------------------------------------------------------------------------
step "without a tray host the status window shows by itself"
kill "$XSESSION_TRAYER_PID"
wait "$XSESSION_TRAYER_PID" 2>/dev/null || true
XSESSION_TRAYER_PID=
sleep 0.3
start_app
status=$(status_window) || fail "no status window without a tray host"
shot no-tray-host
context_menu
xdotool key e
wait_exit "$app_pid" || fail "Exit did not end the program"

echo "PASS"
