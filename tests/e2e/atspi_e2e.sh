#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader finds in the real program: its windows over a real AT-SPI bus (a private
# session bus with its own accessibility bus; run this under dbus-run-session), each window's
# controls by role and name, and the keyboard reaching every menu command (Shift+F10 and the
# Menu key on the status window, typed with xdotool).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run this under dbus-run-session" >&2; exit 2; }
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_ACCESSIBILITY NO_AT_BRIDGE

atspi() { /usr/bin/python3 "$here/atspi.py" "$@"; }
has() { atspi has "$@" || fail "the screen reader does not find: $*"; }

# Only the accessibility bus: no tray host, so the status window shows at the start.
XSESSION_TRAY=none xsession_start
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  fail "no accessibility bus"

mkdir -p "$watched/sub"
echo a >"$watched/a.txt"; echo b >"$watched/b.txt"; echo c >"$watched/sub/c.txt"
configure 150 150

# ---------------------------------------------------------------------------------------
step "the status window: its purpose, the picture's meaning, the counts with theirs"
start_app
status=$(status_window) || fail "no status window"
atspi wait frame "Scratchwell status" || fail "no status window on the AT-SPI bus"
has "Scratchwell status" image "Files to clear" label "3 files" label "1 folder"
shot status

# A menu is mapped for Shift+F10 (at the window) and the Menu key, as for a right click.
menu_by_key() {  # key
  local before i
  before=$( (xdotool search --onlyvisible --class scratchwell 2>/dev/null || true) | wc -l)
  xdotool windowfocus --sync "$status" key "$1"
  for i in $(seq 50); do
    (($( (xdotool search --onlyvisible --class scratchwell 2>/dev/null || true) | wc -l) > before)) && break
    sleep 0.1
  done
  (($( (xdotool search --onlyvisible --class scratchwell 2>/dev/null || true) | wc -l) > before)) ||
    fail "$1 opened no menu"
  sleep 0.2
}

step "Shift+F10 opens the menu over the window; its items are read by name as the keys move"
menu_by_key shift+F10
atspi keys Down Down Down Down Down Down Down >"$work/focus"
shot menu-shift-f10
for item in "Clear Folders" "Contents..." "Stay On Top" "Options..." "About..." "Exit"; do
  grep -qx "menu item:$item" "$work/focus" || fail "the menu item $item was not read: $(tr '\n' '|' <"$work/focus")"
done
xdotool key Escape
sleep 0.3

step "Contents... from the keyboard: a named table of the shown columns, no True Size"
menu_by_key shift+F10
xdotool key t
contents=$(window_named "Viewing folders:") || fail "the menu's Contents... did not open"
atspi wait "table cell" "a.txt" || fail "the contents list is not read"
has "Viewing folders:" table "Folder contents" "table column header" Filename "table column header" Folder \
  "table column header" Size "table column header" Type "table cell" "b.txt" label "5 Item(s)"
atspi lacks "Viewing folders:" "True Size" || fail "the hidden True Size column is read"
shot contents
xdotool windowfocus --sync "$contents" key Escape
gone_named "Viewing folders:" || fail "Escape did not close the contents window"

step "the Menu key: Options..., its lists and buttons, the timing numbers as spin buttons"
menu_by_key Menu
xdotool key o
options=$(window_named "Options") || fail "the menu's Options... did not open"
atspi wait dialog Options || fail "the options dialog is not on the bus"
has Options list "Temporary folders" "push button" Add "push button" Remove "check box" Validate \
  "page tab" Timing "push button" OK "push button" Cancel
xdotool windowfocus --sync "$options" key ctrl+Tab ctrl+Tab  # the Timing page
sleep 0.5
shot options-timing
has Options "spin button" "Search Temporary Folders every" "spin button" "If the number of files exceed" \
  "spin button" "search Temporary Folders every"
[[ $(atspi value Options "Search Temporary Folders every") == "10 1 65" ]] ||
  fail "short interval read as $(atspi value Options "Search Temporary Folders every")"
[[ $(atspi value Options "If the number of files exceed") == "250 1 32760" ]] ||
  fail "file count read as $(atspi value Options "If the number of files exceed")"
atspi dump >"$work/options.tree"
grep "scroll bar" "$work/options.tree" | grep -v "(hidden)" && fail "the timing numbers are still read as scroll bars: $(cat "$work/options.tree")"
xdotool key Escape
gone_named "Options" || fail "Escape did not close the options dialog"

step "About...: its button by name"
menu_by_key shift+F10
xdotool key a
window_named "About Scratchwell" >/dev/null || fail "the menu's About... did not open"
atspi wait "push button" "Okay, I've memorized it..." || fail "the About box's button is not read"
shot about
xdotool key Escape
gone_named "About Scratchwell" || fail "Escape did not close the About box"

step "a message box is read with its text"
start_app
second=$app_pid
window_named "Scratchwell - Duplicate Instance..." >/dev/null || fail "no duplicate-instance message"
atspi wait alert "Scratchwell - Duplicate Instance..." || fail "the message box is not read by its title"
has "Scratchwell - Duplicate Instance..." label "Scratchwell already active!!" "push button" OK
[[ $(atspi describe "Scratchwell - Duplicate Instance...") == "Scratchwell already active!!" ]] ||
  fail "the message box's description is '$(atspi describe "Scratchwell - Duplicate Instance...")'"
xdotool key Return
wait_exit "$second" || fail "the second instance did not end"

step "Exit from the keyboard ends the program"
menu_by_key shift+F10
xdotool key e
wait_exit "$app_pid" || fail "Exit from the keyboard did not end the program"

echo "PASS"
