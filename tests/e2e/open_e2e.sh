#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Opening an item for which the desktop has no program, with the real xdg-open: a file of a
# type that nothing on the system opens, the test's own empty XDG_DATA_HOME, no desktop and no
# browser named. Each double-click in the contents window ends in the error box, whose own
# event loop runs while xdg-open's end is still being reported; three in a row, and the
# program is still there.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
unset DBUS_SESSION_BUS_ADDRESS BROWSER XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
export QT_QPA_PLATFORM=xcb XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME"
command -v xdg-open >/dev/null || fail "xdg-open is not installed"

echo nothing >"$watched/unopenable.scratchwell-none"
xsession_start
configure 300 300 0
start_app /s
status=$(status_window) || fail "no status window with /s"
read -r cx cy < <(centre_of "$status")
xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 60 1
contents=$(window_named "Viewing folders:") || fail "no contents window after a double-click"
sleep 1  # the list is filled as the window first shows
read -r lx ly _ _ < <(geometry "$contents")
shot open-contents

for attempt in 1 2 3; do
  step "double-click $attempt on the file: the error box, then the program goes on"
  # The second row is the file (the watched folder's own row is the first).
  xdotool mousemove $((lx + 60)) $((ly + 40)) click --repeat 2 --delay 60 1
  box=$(window_named "Scratchwell - Execute Error:") || { shot failure-open-$attempt; fail "no error box at double-click $attempt"; }
  shot open-error-$attempt
  sleep 0.5  # xdg-open has ended and been reaped while the box is up
  kill -0 "$app_pid" || fail "the program ended while the error box was up (double-click $attempt)"
  xdotool windowfocus --sync "$box" key Return
  gone_named "Scratchwell - Execute Error:" || fail "the error box stayed"
  sleep 0.5
  kill -0 "$app_pid" || fail "the program ended after the error box closed (double-click $attempt)"
done

xdotool windowfocus --sync "$contents" key Escape
gone_named "Viewing folders:" || fail "Escape did not close the contents window"
kill -TERM "$app_pid"
wait_exit "$app_pid" || fail "the program did not end at SIGTERM"
echo "PASS"
