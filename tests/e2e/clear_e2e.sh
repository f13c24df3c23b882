#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A long clear in the real program under Xvfb: the progress window appears, the status window
# and the tray stay responsive, and Cancel stops the clear without a failure report.
#   SCRATCHWELL        the program to run
#   E2E_SHOTS          where the screenshots go (kept for a look by eye)
#   E2E_TIMEOUT        seconds to wait for a window (longer for sanitizer builds)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
unset DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb

files=250000
(cd "$watched" && seq -f 'f%06g.tmp' "$files" | xargs touch)
cat >"$XDG_CONFIG_HOME/Scratchwell/Scratchwell.ini" <<INI
[Options]
FolderCount=1
TempFolder1=$watched/
INI

xsession_start
step "a large folder: the counts arrive from the worker's scan"
start_app /s
window_named "$files file(s)" >/dev/null || fail "the tip never showed $files file(s)"
status=$(status_window) || fail "no status window"

step "Clear Folders: the progress window appears; Cancel stops the clear without a failure"
context_menu
xdotool key c
bar=$(window_named 'Clearing...') || fail "no progress window during a long clear"
read -r bx by bw bh < <(geometry "$bar")
# Cancel sits in the lower middle of the progress window.
xdotool mousemove $((bx + bw / 2)) $((by + bh * 1552 / 1935)) click 1
gone_named 'Clearing...' || fail "the progress window stayed after Cancel"
left=$(find "$watched" -mindepth 1 | wc -l)
((left > 0 && left < files)) || fail "Cancel left $left of $files files"
window_named "$left file(s)" >/dev/null || fail "the tip does not count the $left files left"
xdotool search --onlyvisible --name '^Scratchwell - Error:$' >/dev/null 2>&1 && fail "a cancelled clear reported a failure"
shot clear-cancelled
echo "cancelled with $left of $files files left"

step "clearing again: the status window answers meanwhile, then the folder is empty"
context_menu
xdotool key c
window_named 'Clearing...' >/dev/null || fail "no progress window during the second clear"
# Its context menu opens, with the commands that would change the found lists disabled.
context_menu
shot clear-progress
xdotool key Escape
window_named 'Folders empty' >/dev/null || fail "the tip did not turn to Folders empty"
gone_named 'Clearing...' || fail "the progress window stayed after the clear"
[[ $(find "$watched" -mindepth 1 | wc -l) -eq 0 ]] || fail "the second clear left files"

step "Exit"
context_menu
xdotool key e
wait_exit "$app_pid" || fail "Exit did not end the program"
echo "PASS"
