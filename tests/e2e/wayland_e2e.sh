#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on Wayland: headless sway (which refuses root, so as root it runs as nobody;
# as an ordinary user it runs as that user) with a runtime folder of its own, waybar as the
# StatusNotifierItem tray on a session bus that both users may use, and a virtual pointer of
# the test's own. The program stays the caller and reaches the compositor by the socket's full
# path.
#   VPOINTER   the test's pointer program (tests/e2e/vpointer)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
: "${VPOINTER:?the virtual pointer program}"
unset DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY

# The compositor's own folder: nobody's, and traversable for nobody.
swaydir=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-sway.XXXXXX")
compositor_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown nobody:nogroup "$swaydir"
  compositor_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 700 "$swaydir"
# Runs in place of the calling (background) shell, so that its pid is the program's own.
as_compositor() {
  exec env -i PATH=/usr/bin:/bin HOME="$swaydir" XDG_RUNTIME_DIR="$swaydir" LANG=C.UTF-8 \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    ${WAYLAND_SOCKET_NAME:+WAYLAND_DISPLAY=$WAYLAND_SOCKET_NAME} \
    ${BUS:+DBUS_SESSION_BUS_ADDRESS=$BUS} \
    "${compositor_user[@]}" "$@"
}
wayland_cleanup() {
  exec {pointer_in}>&- 2>/dev/null || true
  cleanup
  rm -rf "$swaydir"
}
trap wayland_cleanup EXIT

cat >"$swaydir/sway.conf" <<'CONF'
xwayland disable
output HEADLESS-1 resolution 1280x800 position 0 0
default_border none
default_floating_border none
CONF
chmod 644 "$swaydir/sway.conf"
as_compositor sway -c "$swaydir/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
socket=
for i in $(seq $((wait_s * 10))); do
  socket=$(find "$swaydir" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
  [[ -n $socket ]] && break
  sleep 0.1
done
[[ -n $socket ]] || fail "sway did not start: $(cat "$work/sway.log")"
WAYLAND_SOCKET_NAME=$(basename "$socket")
ipc() { swaymsg -s "$(find "$swaydir" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n1)" "$@"; }

# A session bus for root and nobody alike.
cat >"$swaydir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$swaydir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$swaydir/bus.conf" --nofork --nosyslog >"$work/bus.log" 2>&1 &
pids+=($!)
for i in $(seq 100); do [[ -S $swaydir/bus ]] && break; sleep 0.05; done
chmod 777 "$swaydir/bus"
BUS=unix:path=$swaydir/bus
export DBUS_SESSION_BUS_ADDRESS=$BUS

start_waybar() {
  cat >"$swaydir/waybar.json" <<'CONF'
{ "layer": "top", "position": "top", "height": 28, "modules-right": ["tray"],
  "tray": { "icon-size": 20, "spacing": 4 } }
CONF
  echo 'window#waybar { background: #d0d0d0; }' >"$swaydir/waybar.css"
  chmod 644 "$swaydir/waybar.json" "$swaydir/waybar.css"
  as_compositor waybar -c "$swaydir/waybar.json" -s "$swaydir/waybar.css" >"$work/waybar.log" 2>&1 &
  waybar_pid=$!
  pids+=("$waybar_pid")
  for i in $(seq $((wait_s * 10))); do
    /usr/bin/python3 -c 'import dbus; b = dbus.SessionBus()
o = b.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
assert o.Get("org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered",
             dbus_interface="org.freedesktop.DBus.Properties")' 2>/dev/null && return 0
    sleep 0.1
  done
  fail "waybar's tray did not come up: $(cat "$work/waybar.log")"
}

# The pointer: commands go to its standard input, each answered by "ok".
coproc POINTER { WAYLAND_DISPLAY=$socket "$VPOINTER"; }
pointer_in=${POINTER[1]}
pointer_out=${POINTER[0]}
read -r -t "$wait_s" line <&"$pointer_out" && [[ $line == ready ]] || fail "no virtual pointer"
pointer() {
  echo "$*" >&"$pointer_in"
  read -r -t "$wait_s" line <&"$pointer_out" && [[ $line == ok ]] || fail "pointer: $*"
}
point_at() { pointer move "$1" "$2" 1280 800; }

# The program's window named $1 (the status window: scratchwell) in sway's tree: X Y W H,
# nothing when it is not there. The program's windows carry its id as their app id.
sway_window() {
  ipc -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") == "org.scratchwell.Scratchwell" and node.get("name") == sys.argv[1]:
        r, w = node["rect"], node["window_rect"]  # the frame, and the window inside it
        print(r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "${1:-scratchwell}"
}
wait_sway_window() {
  local i where
  for i in $(seq $((wait_s * 10))); do
    where=$(sway_window "$@")
    [[ -n $where ]] && { echo "$where"; return 0; }
    sleep 0.1
  done
  return 1
}
# Two frames: the first can still show what was there before.
wshot() { WAYLAND_DISPLAY=$socket grim "$shots/$1.png"; sleep 0.5; WAYLAND_DISPLAY=$socket grim "$shots/$1.png"; }

stored_unchanged() {
  [[ "$(ini_value StatusWindow Left),$(ini_value StatusWindow Top),$(ini_value StatusWindow StayOnTop)" == "3000,1500,1" ]] ||
    fail "$1: the stored place became $(ini_value StatusWindow Left),$(ini_value StatusWindow Top),$(ini_value StatusWindow StayOnTop)"
}
wayland_app() { env WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland "$SCRATCHWELL" "$@" >>"$work/app.log" 2>&1 & app_pid=$!; pids+=("$app_pid"); }
# The same with the requests the program sends to the compositor written to $work/wire.log.
wayland_app_traced() {
  env WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=client "$SCRATCHWELL" "$@" \
    >>"$work/app.log" 2>"$work/wire.log" &
  app_pid=$!
  pids+=("$app_pid")
}
# The last minimum and maximum size the program asked for its toplevel titled $1, from the
# traced requests: "MINW MINH MAXW MAXH".
toplevel_limits() {
  /usr/bin/python3 - "$1" "$work/wire.log" <<'PY'
import re, sys
title, current, limits = sys.argv[1], None, {}
for line in open(sys.argv[2], errors="replace"):
    m = re.search(r"-> xdg_(?:toplevel|surface)@(\d+)\.(get_toplevel|set_title|set_min_size|set_max_size)\((.*)\)", line)
    if not m:
        continue
    obj, request, args = m.groups()
    if request == "get_toplevel":  # a new toplevel, perhaps under a number used before
        limits[re.search(r"xdg_toplevel@(\d+)", args).group(1)] = {}
    elif request == "set_title":
        if args == '"%s"' % title:
            current = obj
    else:
        limits.setdefault(obj, {})[request] = [int(a) for a in args.split(",")]
if current is None:
    sys.exit(1)
l = limits[current]
print(*(l.get("set_min_size", [0, 0]) + l.get("set_max_size", [0, 0])))
PY
}
# A fixed window is fixed for the compositor too: equal minimum and maximum size, which also
# takes away its maximise button.
expect_fixed() {
  local limits
  cp "$work/wire.log" "$shots/wire.log"  # kept for a look when this fails
  limits=$(toplevel_limits "$1") || fail "no toplevel titled $1 in the traced requests"
  read -r minw minh maxw maxh <<<"$limits"
  [[ $minw -gt 0 && $minw == "$maxw" && $minh == "$maxh" ]] ||
    fail "$1 is not fixed for the compositor: minimum ${minw}x$minh, maximum ${maxw}x$maxh"
}

# Opens the context menu's row at $1 pixels below the window's top and waits for the window
# titled $2: its X Y W H in $found, nothing when it did not come. (Not in a subshell: the
# pointer's pipes are not there.)
open_from_menu() {
  local attempt i
  found=
  for attempt in 1 2 3; do
    point_at $((x + 30)) $((y + 30))
    pointer press right
    pointer release right
    sleep 0.5
    point_at $((x + 80)) $((y + $1))
    pointer press left
    pointer release left
    found=$(for i in $(seq 30); do sway_window "$2" && break; sleep 0.1; done) || true
    [[ -n $found ]] && break
    point_at 5 700; pointer press left; pointer release left  # whatever is open, closed
  done
}

# ---------------------------------------------------------------------------------------
step "pure Wayland with waybar's tray: the icon registers, a click shows the window"
start_waybar
configure 3000 1500 1
wayland_app
item=
for i in $(seq $((wait_s * 10))); do item=$(sni item 2>/dev/null) && break; sleep 0.1; done
[[ -n $item ]] || fail "no StatusNotifierItem with waybar"
[[ $(sni layout "$item" | tr '\n' '|') == "_Status|-|E_xit|" ]] || fail "tray menu: $(sni layout "$item")"
sleep 0.5
[[ -z $(sway_window) ]] || fail "the status window shows although there is a tray"
sni call "$item" Activate >/dev/null
read -r x0 y0 w h < <(wait_sway_window) || fail "Activate did not show the window"
[[ "${w}x$h" == 158x58 ]] || fail "the window is ${w}x$h"
wshot wayland-shown

step "a drag moves the window through the compositor"
# The first move asks the compositor to take over. Once the window follows the pointer (found
# by nudging it a pixel at a time), it must follow every further move exactly.
px=$((x0 + 20)) py=$((y0 + 20))
point_at "$px" "$py"
pointer press left
px=$((px + 4)); point_at "$px" "$py"
following=
for i in $(seq $((wait_s * 10))); do
  px=$((px + 1)); point_at "$px" "$py"
  read -r wx wy _ _ < <(sway_window)
  [[ $wx != "$x0" ]] && { following=1; break; }
  sleep 0.1
done
[[ -n $following ]] || fail "the compositor never moved the window"
for d in 1 2 3 4; do point_at $((px + d * 20)) $((py + d * 10)); sleep 0.05; done
wshot wayland-dragging
pointer release left
sleep 0.3
read -r x1 y1 _ _ < <(sway_window)
[[ "$((x1 - wx)),$((y1 - wy))" == "80,40" ]] || fail "the window followed the pointer by $((x1 - wx)),$((y1 - wy)), not 80,40"

step "the context menu: Stay On Top shown as stored, disabled"
point_at $((x1 + 30)) $((y1 + 30))
pointer press right
pointer release right
sleep 0.5
wshot wayland-context-menu
point_at 5 700  # a click outside closes the menu
pointer press left
pointer release left
sleep 0.3

step "Exit keeps the stored position, which Wayland does not tell"
sni click "$item" E_xit
wait_exit "$app_pid" || fail "Exit over D-Bus did not end the program"
stored_unchanged "Exit on Wayland"

# ---------------------------------------------------------------------------------------
step "waybar goes away"
kill "$waybar_pid"
wait "$waybar_pid" 2>/dev/null || true
for i in $(seq 50); do sni item >/dev/null 2>&1 || break; sleep 0.1; done
step "the splash (\"/l\" keeps it): centred by the compositor and painted"
configure 3000 1500 1
wayland_app /l
read -r x y w h < <(wait_sway_window Scratchwell) || fail "no splash on Wayland"
[[ "$x,$y ${w}x$h" == "484,330 312x139" ]] || fail "the splash is at $x,$y ${w}x$h"
wshot wayland-splash
kill -TERM "$app_pid"
wait_exit "$app_pid" || fail "SIGTERM did not end the program at the splash"

step "pure Wayland without a tray: the window shows by itself; SIGTERM keeps the place"
configure 3000 1500 1
wayland_app_traced
read -r x y _ _ < <(wait_sway_window) || fail "no status window without a tray"
wshot wayland-no-tray

step "the options dialog is fixed for the compositor too"
open_from_menu 103 Options  # the fifth row
[[ -n $found ]] || { wshot failure-options; fail "no options dialog"; }
wshot wayland-options
expect_fixed Options
kill -TERM "$app_pid"
wait_exit "$app_pid" || fail "SIGTERM did not end the program with the options open"
configure 3000 1500 1
wayland_app_traced
read -r x y _ _ < <(wait_sway_window) || fail "no status window without a tray"

step "the About box from the context menu, centred by the compositor; SIGTERM while it is open"
open_from_menu 125 "About Scratchwell"  # "About...", the sixth row of the menu
about=$found
[[ -n $about ]] || { wshot failure-about; fail "no About box"; }
read -r ax ay aw ah <<<"$about"
# Centred, give or take the compositor's rounding of a half pixel.
(( ${ax} - (1280 - aw) / 2 <= 1 && (1280 - aw) / 2 - ax <= 1 &&
   ${ay} - (800 - ah) / 2 <= 1 && (800 - ah) / 2 - ay <= 1 )) || fail "the About box is at $ax,$ay (${aw}x$ah)"
wshot wayland-about
expect_fixed "About Scratchwell"

step "the feedback link with no mail program: the message box is fixed as well"
point_at $((ax + 168)) $((ay + 131))  # the link, in the middle of its line
pointer press left
pointer release left
for i in $(seq $((wait_s * 10))); do toplevel_limits "Sorry!! No can do..." >/dev/null && break; sleep 0.1; done
sleep 0.5
wshot wayland-link-failed
expect_fixed "Sorry!! No can do..."
kill -TERM "$app_pid"
code=0
wait_exit "$app_pid" || code=$?
[[ $code == 0 ]] || fail "SIGTERM with the About box and its message open ended the program with $code"
stored_unchanged "SIGTERM on Wayland"

grep -i "warning\|error\|qt.qpa" "$work/app.log" && fail "the program complained on Wayland"

# ---------------------------------------------------------------------------------------
step "Wayland and X both present: the window goes to the X server"
XSESSION_TRAY=none xsession_start
configure 3000 1500 1
wayland_app /s
status=$(status_window) || fail "no status window on the X server"
read -r x y _ _ < <(geometry "$status")
[[ "$x,$y" == "200,100" ]] || fail "on X the window is at $x,$y, not where it was stored"
[[ -z $(sway_window) ]] || fail "the window went to Wayland"
shot both-present
kill -TERM "$app_pid"
wait_exit "$app_pid" || fail "SIGTERM did not end the program"

echo "PASS"
