#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on X11 with a StatusNotifierItem tray: a private session bus (run this
# under dbus-run-session) with a StatusNotifierWatcher of the test's own, no XEmbed tray.
# The tray icon is read and driven over D-Bus as a desktop's panel would.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run this under dbus-run-session" >&2; exit 2; }
export QT_QPA_PLATFORM=xcb

XSESSION_TRAY=none xsession_start
start_watcher() {
  rm -f "$work/watcher.ready"
  /usr/bin/python3 "$here/sni.py" watcher "$work/watcher.ready" >>"$work/watcher.log" 2>&1 &
  watcher_pid=$!
  pids+=("$watcher_pid")
  for i in $(seq 100); do [[ -s $work/watcher.ready ]] && break; sleep 0.05; done
  [[ -s $work/watcher.ready ]] || fail "the StatusNotifierWatcher did not start"
}
start_watcher

cat >"$ini" <<INI
[Options]
FolderCount=1
TempFolder1=$watched/
ShortTimerConst=1000
INI

# ---------------------------------------------------------------------------------------
step "the tray icon registers with the watcher; the status window stays hidden"
start_app
item=
for i in $(seq $((wait_s * 10))); do item=$(sni item 2>/dev/null) && break; sleep 0.1; done
[[ -n $item ]] || fail "no StatusNotifierItem registered"
sni props "$item" >"$work/props"
grep -qx "ToolTipTitle=Folders empty" "$work/props" || fail "tip: $(cat "$work/props")"
grep -q "^IconPixmaps=.*16x16" "$work/props" || fail "no icon picture: $(cat "$work/props")"
menu=$(sed -n 's/^Menu=//p' "$work/props")
[[ -n $menu && $menu != /NO_DBUSMENU ]] || fail "the item exports no menu ($menu)"
[[ $(sni layout "$item" | tr '\n' '|') == "_Status|-|E_xit|" ]] ||
  fail "tray menu over D-Bus: $(sni layout "$item" | tr '\n' '|')"
sleep 0.5
xdotool search --onlyvisible --class scratchwell >/dev/null 2>&1 && fail "the status window shows with a tray host"

step "a click on the icon (Activate) shows the window; ContextMenu does not block"
sni call "$item" Activate >/dev/null
status=$(status_window) || fail "Activate did not show the status window"
shot sni-activated
took=$(sni call "$item" ContextMenu)
awk -v t="$took" 'BEGIN { exit !(t < 1.0) }' || fail "ContextMenu took $took s"

step "picture and tip go out only when they change"
sni count "$item" 3 >"$work/count" &
counter=$!
for i in $(seq 50); do grep -q listening "$work/count" && break; sleep 0.1; done
wait "$counter"
grep -q "NewIcon=0 NewToolTip=0" "$work/count" || fail "unchanged refreshes sent: $(cat "$work/count")"
sni count "$item" 3.5 >"$work/count" &
counter=$!
for i in $(seq 50); do grep -q listening "$work/count" && break; sleep 0.1; done
echo x >"$watched/new.txt"
wait "$counter"
grep -q "NewIcon=1 NewToolTip=1" "$work/count" || fail "one change sent: $(cat "$work/count")"
sni props "$item" | grep -x "ToolTipTitle=1 file(s)" >/dev/null || fail "tip after the change: $(sni props "$item")"

step "Hide, then the menu's Status brings the window back"
context_menu
xdotool key h
gone_named scratchwell || true
xdotool search --onlyvisible --class scratchwell >/dev/null 2>&1 && fail "Hide left the window shown"
sni click "$item" _Status
status=$(status_window) || fail "the tray menu's Status did not show the window"
read -r sx sy _ _ < <(geometry "$status")

step "the menu's Exit ends the program as Exit does"
sni click "$item" E_xit
wait_exit "$app_pid" || fail "Exit over D-Bus did not end the program"
stored_place_is "$sx" "$sy"

step "a tray host that appears after the start gets the icon"
kill "$watcher_pid"
wait "$watcher_pid" 2>/dev/null || true
for i in $(seq 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kde.StatusNotifierWatcher 2>/dev/null | grep "boolean false" >/dev/null && break
  sleep 0.1
done
start_app
status=$(status_window) || fail "no status window without a tray host"
start_watcher
item=
for i in $(seq $((wait_s * 10))); do item=$(sni item 2>/dev/null) && break; sleep 0.1; done
[[ -n $item ]] || fail "no StatusNotifierItem registered with a watcher that came later"
context_menu
xdotool key h
gone_named scratchwell || true
xdotool search --onlyvisible --class scratchwell >/dev/null 2>&1 && fail "Hide left the window shown"
sni call "$item" Activate >/dev/null
status=$(status_window) || fail "Activate on the later icon did not show the window"
sni click "$item" E_xit
wait_exit "$app_pid" || fail "Exit over D-Bus did not end the program"

echo "PASS"
