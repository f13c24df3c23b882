#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a real window manager (openbox), where a new window is mapped and
# exposed in the manager's own time: the splash must be drawn before the load begins, and a
# close asked for through the manager must unload as Exit does.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
unset DBUS_SESSION_BUS_ADDRESS  # the xembed tray of the X session, not a desktop's D-Bus tray
export QT_QPA_PLATFORM=xcb XSESSION_WM=openbox


# Fraction of the pixels of a screenshot region that have the colour R,G,B exactly.
share_of_colour() {  # png WxH+X+Y R G B
  convert "$1" -crop "$2" +repage \
    -fx "abs(r*255-$3)<1 && abs(g*255-$4)<1 && abs(b*255-$5)<1" -format '%[fx:mean]' info:
}

xsession_start
# ---------------------------------------------------------------------------------------
step "the splash is drawn before the load, also when the manager maps it late"
configure 3000 1500 0
# A watched folder on a slow disk: the load's first look at it on the window's thread (the check
# that it still exists; the scan runs on a worker, which the trace leaves alone) waits for
# seconds. The trace's line for that call is written when the call begins, so the log tells
# when the program is inside the load.
stall=4  # seconds; the screenshot below needs well under one
strace -o "$work/strace.log" -P "$watched" -P "$watched/" -e trace=openat \
  -e inject=openat:delay_enter=${stall}s:when=1 "$SCRATCHWELL" /s >>"$work/app.log" 2>&1 &
pids+=("$!")
for i in $(seq $((wait_s * 10))); do
  grep -q openat "$work/strace.log" 2>/dev/null && break
  sleep 0.1
done
grep -q openat "$work/strace.log" || fail "the program never looked at the watched folder"
splash=$(window_named Scratchwell) || fail "no splash during the load"
read -r x y w h < <(geometry "$splash")
shot splash-during-load
# The stalled call's line is finished with its result ("= 3 (DELAYED)") when it returns; not
# finished yet, the screenshot shows the splash as it was before the load.
if grep -q DELAYED "$work/strace.log"; then
  fail "the stalled call had ended before the screenshot (a stall of ${stall} s is too short here)"
fi
# An unpainted window is black: no gradient, no text. The frame is the form's palette colour,
# the gradient dark blue, the labels (192,192,255).
text=$(share_of_colour "$shots/splash-during-load.png" "${w}x$((h / 3))+$x+$y" 192 192 255)
blue=$(convert "$shots/splash-during-load.png" -crop "${w}x$h+$x+$y" +repage \
  -format '%[fx:mean.b > 0.2 && mean.b > mean.r + 0.1]' info:)
echo "splash at $x,$y ${w}x$h: label colour on $text of the title band, blue gradient $blue"
awk -v t="$text" 'BEGIN{exit !(t > 0.02)}' || fail "the splash's title is not drawn ($text)"
[[ $blue == 1 ]] || fail "the splash's gradient is not drawn"
gone_named Scratchwell || fail "the splash stayed after the load"
status=$(status_window) || fail "no status window after the load"
kill -TERM "$(pgrep -P "${pids[-1]}" -x scratchwell)"
wait_exit "${pids[-1]}" || fail "the traced program did not end"

# ---------------------------------------------------------------------------------------
step "closed through the window manager: the unload of Exit, then the end"
configure 3000 1500 1
start_app /s
status=$(status_window) || fail "no status window"
tray_icon=$(window_named "Folders empty") || fail "no tray icon"
read -r x y _ _ < <(geometry "$status")
sed -i 's/^StayOnTop=1$/StayOnTop=7/' "$ini"  # the unload must write it again
shot before-close
# _NET_CLOSE_WINDOW to the manager, which sends the window WM_DELETE_WINDOW.
wmctrl -i -c "$(printf '0x%x' "$status")"
code=0
wait_exit "$app_pid" || code=$?
[[ $code == 0 ]] || fail "the close ended the program with $code"
stored_place_is "$x" "$y" 1
gone_named "Folders empty" || fail "the tray icon stayed"

echo "PASS"
