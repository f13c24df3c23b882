#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A new user's first start of the real program under Xvfb with a tray host: the request, the
# options dialog with one folder added through the picker, OK, then the one notice from the
# tray icon that says where the program went.
#   SCRATCHWELL        the program to run
#   E2E_SHOTS          where the screenshots go (kept for a look by eye)
#   E2E_TIMEOUT        seconds to wait for a window (longer for sanitizer builds)
#   FIRST_RUN_NOTICES  "balloon" (default: no session bus, the tray icon's balloon) or
#                      "service": on the session bus the test runs in, a notification server of
#                      its own (FAKE_NOTIFICATIONS) that must get the notice instead
#   FIRST_RUN_TRAY     "xembed" (default: trayer) or "sni": a StatusNotifierWatcher of the
#                      test's own on that bus, whose item must keep its picture meanwhile
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
notices=${FIRST_RUN_NOTICES:-balloon}
# The xembed tray of the X session, not a desktop's D-Bus tray (there is no watcher on the
# test's own bus either).
[[ $notices == service ]] || unset DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb

# Waits until COMMAND succeeds, up to SECONDS (wait_for: up to the time limit).
wait_for_s() {
  local seconds=$1 i
  shift
  for i in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
wait_for() { wait_for_s "$wait_s" "$@"; }

named() { xdotool search --onlyvisible --name "^$(regex "$1")\$" 2>/dev/null | head -n1; }
visible_named() { [[ -n $(named "$1") ]]; }
# Keys go where the input focus is; a window just mapped may not have it yet.
focused_named() { [[ -n $(named "$1") && $(xdotool getwindowfocus 2>/dev/null) == "$(named "$1")" ]]; }
absent_named() { ! visible_named "$1"; }

# The tray icon's notice: a visible tool-tip window of the program.
notice_windows() {
  local id
  for id in $(xdotool search --onlyvisible --class scratchwell 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep _NET_WM_WINDOW_TYPE_TOOLTIP >/dev/null && echo "$id"
  done
  return 0
}
notice_shown() { [[ -n $(notice_windows) ]]; }

tray=${FIRST_RUN_TRAY:-xembed}
[[ $tray == xembed ]] || export XSESSION_TRAY=none
xsession_start
if [[ $tray == sni ]]; then
  /usr/bin/python3 "$here/sni.py" watcher "$work/watcher.ready" >>"$work/watcher.log" 2>&1 &
  pids+=("$!")
  wait_for test -s "$work/watcher.ready" || fail "the StatusNotifierWatcher did not start"
fi
if [[ $notices == service ]]; then
  : "${FAKE_NOTIFICATIONS:?the fake notification server}" "${DBUS_SESSION_BUS_ADDRESS:?a session bus}"
  mkfifo "$work/server-ready"
  /usr/bin/python3 "$FAKE_NOTIFICATIONS" "$work/notices" >"$work/server-ready" 2>"$work/server.log" &
  pids+=("$!")
  read -r -t "$wait_s" line <"$work/server-ready" && [[ $line == ready ]] ||
    fail "the notification server did not start: $(cat "$work/server.log")"
fi

# The folder picker opens in the temporary folder, here the one that holds "watched".
TMPDIR=$work "$SCRATCHWELL" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

wait_for focused_named "Scratchwell - Request:" || fail "no first-run request"
xdotool key Return
wait_for focused_named "Options" || fail "no options dialog after the request"
notice_shown && fail "a notice came before the configuration"

xdotool key alt+a
wait_for focused_named "Select a folder:" || fail "Add opened no folder picker"
xdotool type --delay 20 watched
xdotool key Return
wait_for absent_named "Select a folder:" || fail "the folder picker stayed open"
# Without a window manager nobody hands the focus back to the dialog, and Qt may take the
# first key as the window's activation only: focus it and press OK until the dialog goes.
for attempt in $(seq $((wait_s / 2))); do
  xdotool windowfocus --sync "$(named Options)" 2>/dev/null && xdotool key Return
  wait_for_s 2 absent_named "Options" && break
done
absent_named "Options" || fail "OK did not close the options dialog"

if [[ $notices == service ]]; then
  # At normal urgency (GNOME shows no banner for a low one), with the program's icon and menu
  # entry, and no balloon beside it.
  wait_for test -s "$work/notices" || fail "the notification server got no notice"
  sleep 1
  /usr/bin/python3 - "$work/notices" <<'PY' || fail "the notice: $(cat "$work/notices")"
import json, sys
calls = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
assert len(calls) == 1, calls
c = calls[0]
assert c["hints"].get("urgency") == 1 and c["hint_types"]["urgency"] == "Byte", c["hints"]
assert c["hints"].get("desktop-entry") == "org.scratchwell.Scratchwell", c["hints"]
assert c["app_icon"] == "org.scratchwell.Scratchwell", c["app_icon"]
assert c["app_name"] == "Scratchwell" and c["summary"] == "Scratchwell", c
assert c["body"].startswith("Scratchwell keeps watching your folders from the tray."), c["body"]
PY
  shot first-run-notice
  notice_shown && fail "a tray balloon came beside the notification"
  if [[ $tray == sni ]]; then
    # The tray keeps the state picture: no attention picture, no NeedsAttention.
    item=$(/usr/bin/python3 "$here/sni.py" item) || fail "no StatusNotifierItem"
    /usr/bin/python3 "$here/sni.py" props "$item" >"$work/props"
    grep -qx "Status=Active" "$work/props" || fail "the tray item changed its status: $(cat "$work/props")"
    grep -qx "AttentionIconName=" "$work/props" && grep -qx "AttentionIconPixmaps=" "$work/props" ||
      fail "the tray item shows an attention picture: $(cat "$work/props")"
  fi
else
  wait_for notice_shown || fail "no tray notice after the first configuration"
  shot first-run-notice
  [[ $(notice_windows | wc -l) == 1 ]] || fail "more than one notice"
fi
grep -qx 'TrayNoticeShown=1' "$ini" || fail "the notice was not recorded: $(cat "$ini")"
grep -qx "TempFolder1=$work/watched/" "$ini" || fail "the folder was not saved: $(cat "$ini")"
kill -0 "$app_pid" || fail "the program ended"
echo "first run: the notice was shown and recorded"
