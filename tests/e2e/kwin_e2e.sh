#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under KWin (kwin_x11 on Xvfb) with the trayer tray host. KWin hides the
# utility windows of an application none of whose windows is active, so the status window,
# shown at start or from the tray without the user's activation, must be an ordinary window;
# the task bar and pager are kept out by its window states, read here with xprop.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
export QT_QPA_PLATFORM=xcb XSESSION_WM=kwin_x11
# No compositing (Xvfb has no GL), none of KWin's helpers beside it.
export KWIN_COMPOSE=N KDE_DEBUG=0

viewable() { xwininfo -id "$1" | grep "Map State: IsViewable" >/dev/null; }
# Viewable within a second or two: KWin hides a window in its own time after a focus change.
stays_viewable() {
  local i
  sleep 1
  for i in $(seq 10); do viewable "$1" || return 1; sleep 0.1; done
}

# Whether window $1 is stacked above window $2 (the manager's stacking list, bottom first).
stacked_above() {
  local list
  list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  /usr/bin/python3 -c 'import sys
order = [int(w, 16) for w in sys.argv[3].split()]
a, b = int(sys.argv[1]), int(sys.argv[2])
sys.exit(0 if a in order and b in order and order.index(a) > order.index(b) else 1)' "$1" "$2" "$list"
}

xsession_start
# ---------------------------------------------------------------------------------------
step "started with /s: the status window is viewable, an ordinary window, off the task bar"
configure 3000 1500 0
start_app /s
status=$(status_window) || fail "no status window after /s"
stays_viewable "$status" || { shot failure-start; fail "the status window is hidden after /s"; }
props=$(xprop -id "$status" _NET_WM_STATE _NET_WM_WINDOW_TYPE WM_CLASS)
echo "$props"
grep -q "_NET_WM_STATE_SKIP_TASKBAR" <<<"$props" || fail "no _NET_WM_STATE_SKIP_TASKBAR"
grep -q "_NET_WM_STATE_SKIP_PAGER" <<<"$props" || fail "no _NET_WM_STATE_SKIP_PAGER"
grep -q "_NET_WM_WINDOW_TYPE_UTILITY" <<<"$props" && fail "the status window is a utility window"
# The menu entry's StartupWMClass.
grep -q 'WM_CLASS(STRING) = "scratchwell", "scratchwell"' <<<"$props" || fail "the window class is not scratchwell"
shot kwin-started

step "another program's window takes the focus: the status window stays"
read -r sx sy _ _ < <(geometry "$status")
xmessage -name other -geometry "300x100+$((sx + 110))+$((sy + 10))" "another program" &  # over its right end
other_pid=$!
pids+=("$other_pid")
other=$(timeout "$wait_s" xdotool search --sync --onlyvisible --classname other | head -n1) || fail "no other window"
xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus --sync "$other"
[[ $(xdotool getactivewindow) == "$other" ]] || fail "the other window did not take the focus"
stays_viewable "$status" || { shot failure-focus; fail "the status window is hidden while another window is active"; }
# Without Stay On Top the active window comes over it, as over any other.
stacked_above "$other" "$status" || { shot failure-stacking; fail "the status window stays above the active window"; }
shot kwin-other-active

step "hidden with Hide, brought back by the tray icon"
tray_icon=$(window_named "Folders empty") || fail "no tray icon"
context_menu
xdotool key h  # "&Hide"
for i in $(seq 30); do viewable "$status" || break; sleep 0.1; done
viewable "$status" && fail "Hide left the window on screen"
xdotool windowactivate --sync "$other" 2>/dev/null || true
read -r tx ty < <(centre_of "$tray_icon")
xdotool mousemove "$tx" "$ty" click 1
for i in $(seq $((wait_s * 10))); do viewable "$status" && break; sleep 0.1; done
stays_viewable "$status" || { shot failure-tray; fail "the tray icon did not bring the status window back"; }
xprop -id "$status" _NET_WM_STATE | grep _NET_WM_STATE_SKIP_TASKBAR >/dev/null ||
  fail "shown again, the window lost _NET_WM_STATE_SKIP_TASKBAR"
shot kwin-from-tray

step "Exit from the context menu ends the program"
context_menu
xdotool key e  # "&Exit"
wait_exit "$app_pid" || fail "Exit did not end the program"

step "with Stay On Top the status window stays above the active window"
configure 3000 1500 1
start_app /s
status=$(status_window) || fail "no status window with Stay On Top"
xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus --sync "$other"
sleep 0.5
stays_viewable "$status" || fail "the status window on top is hidden"
stacked_above "$status" "$other" || { shot failure-on-top; fail "Stay On Top did not keep the status window above"; }
xprop -id "$status" _NET_WM_STATE | grep _NET_WM_STATE_ABOVE >/dev/null || fail "no _NET_WM_STATE_ABOVE with Stay On Top"
xprop -id "$status" _NET_WM_STATE | grep _NET_WM_STATE_SKIP_TASKBAR >/dev/null || fail "on top, the window lost _NET_WM_STATE_SKIP_TASKBAR"
shot kwin-on-top
context_menu
xdotool key e  # "&Exit"
wait_exit "$app_pid" || fail "Exit did not end the program"

step "/l: the splash alone, viewable"
start_app /l
splash=$(window_named Scratchwell) || { shot failure-splash; fail "no splash with /l"; }
stays_viewable "$splash" || { shot failure-splash; fail "the splash is hidden"; }
shot kwin-splash
kill -TERM "$app_pid"
wait_exit "$app_pid" || fail "SIGTERM did not end the program at the splash"

echo "PASS"
