#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on X11 where today's desktops differ from the first one it was tried on:
# the end of the session (signals), stored positions off the screen, high DPI and scale
# factors, and no tray host at all or one that comes and goes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
unset DBUS_SESSION_BUS_ADDRESS  # the xembed tray of the X session, not a desktop's D-Bus tray
export QT_QPA_PLATFORM=xcb


# Drags the status window by dx dy with the left button, as a user does.
drag_by() {
  local x0 y0 d
  read -r x0 y0 _ _ < <(geometry "$status")
  xdotool mousemove $((x0 + 20)) $((y0 + 20)) mousedown 1
  for d in 1 2 3 4; do xdotool mousemove $((x0 + 20 + $1 * d / 4)) $((y0 + 20 + $2 * d / 4)); sleep 0.05; done
  xdotool mouseup 1
  sleep 0.3
}

xsession_start
# ---------------------------------------------------------------------------------------
for sig in TERM INT HUP; do
  step "SIG$sig runs the unload of Exit: position and Stay On Top saved, then the end"
  configure 3000 1500 1
  start_app /s
  status=$(status_window) || fail "no status window"
  drag_by 40 30
  read -r x y _ _ < <(geometry "$status")
  [[ "$x,$y" == "240,130" ]] || fail "the drag left the window at $x,$y"
  sed -i 's/^StayOnTop=1$/StayOnTop=7/' "$ini"  # the unload must write it again
  kill -"$sig" "$app_pid"
  code=0
  wait_exit "$app_pid" || code=$?
  [[ $code == 0 ]] || fail "SIG$sig ended the program with $code"
  stored_place_is "$x" "$y" 1
done

# ---------------------------------------------------------------------------------------
# Each case: the environment, the stored Left and Top (twips), where the window must be and its
# size (the screen's pixels), and what the unload then writes (twips): unchanged when the
# stored place was on the screen.
while read -r name env left top want_x want_y want_w want_h written; do
  step "$name: stored $left,$top twips"
  configure "$left" "$top"
  [[ $env == - ]] && env=
  # shellcheck disable=SC2086
  env $env "$SCRATCHWELL" /s >>"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  status=$(status_window) || fail "no status window"
  read -r x y w h < <(geometry "$status")
  [[ "$x,$y ${w}x$h" == "$want_x,$want_y ${want_w}x$want_h" ]] ||
    fail "$name: the window is at $x,$y ${w}x$h, not $want_x,$want_y ${want_w}x$want_h"
  shot "position-${name// /-}"
  kill -TERM "$app_pid"
  wait_exit "$app_pid" || fail "SIGTERM did not end the program"
  [[ "$(ini_value StatusWindow Left),$(ini_value StatusWindow Top)" == "$written" ]] ||
    fail "$name: wrote $(ini_value StatusWindow Left),$(ini_value StatusWindow Top), not $written"
done <<'CASES'
96-DPI                 -                      3000   1500   200  100  158 58   3000,1500
192-DPI                QT_FONT_DPI=192        3000   1500   400  200  316 116  3000,1500
scale-factor-2         QT_SCALE_FACTOR=2      3000   1500   400  200  316 116  3000,1500
off-right-and-top      -                      150000 -3000  1122 0    158 58   16830,0
off-left-and-bottom    -                      -99999 99999  0    742  158 58   0,11130
scale-2-off-right      QT_SCALE_FACTOR=2      150000 1500   964  200  316 116  7230,1500
192-DPI-off-bottom     QT_FONT_DPI=192        3000   150000 400  684  316 116  3000,5130
CASES

# ---------------------------------------------------------------------------------------
step "no tray host: the window shows and Hide is disabled"
kill "$XSESSION_TRAYER_PID"
wait "$XSESSION_TRAYER_PID" 2>/dev/null || true
XSESSION_TRAYER_PID=
configure 3000 1500
start_app
status=$(status_window) || fail "no status window without a tray host"
context_menu
shot no-tray-context-menu
xdotool key h
sleep 0.3
xdotool key Escape
sleep 0.3
status=$(status_window) || fail "Hide hid the window with no tray host"

step "a tray host appears: the icon comes and Hide works"
xsession_tray_start
tray_icon=$(window_named "Folders empty") || fail "no tray icon once the tray host came"
hidden=
for i in $(seq "$wait_s"); do
  context_menu
  xdotool key h
  sleep 0.3
  if ! xdotool search --onlyvisible --name '^scratchwell$' >/dev/null 2>&1; then hidden=1; break; fi
  xdotool key Escape
  sleep 0.7
done
[[ -n $hidden ]] || fail "Hide stayed disabled with a tray host"
shot tray-host-came

step "the tray host goes away while the window is hidden: the window comes back"
kill "$XSESSION_TRAYER_PID"
wait "$XSESSION_TRAYER_PID" 2>/dev/null || true
XSESSION_TRAYER_PID=
status=$(status_window) || fail "the window stayed hidden without a tray host"
kill -TERM "$app_pid"
wait_exit "$app_pid" || fail "SIGTERM did not end the program"

echo "PASS"
