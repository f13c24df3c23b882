#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A throw-away X session for the real-window tests: Xvfb on a free display and the trayer
# tray host, so that the program finds a notification area.
#   XSESSION_TRAY=none   no tray host (xsession_tray_start starts one later)
#   XSESSION_WM=openbox  a window manager too, started before the tray host
#
#   source tests/e2e/xsession.sh; xsession_start; ...; xsession_stop
#       exports DISPLAY (and XSESSION_DIR, a temporary folder that xsession_stop removes)
#   tests/e2e/xsession.sh COMMAND [ARGS...]
#       runs COMMAND inside a fresh session and stops the session afterwards

xsession_start() {
  XSESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-x.XXXXXX")
  export XSESSION_DIR
  Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp 3>"$XSESSION_DIR/display" \
    >"$XSESSION_DIR/xvfb.log" 2>&1 &
  XSESSION_XVFB_PID=$!
  local i
  for i in $(seq 100); do
    [[ -s "$XSESSION_DIR/display" ]] && break
    sleep 0.05
  done
  [[ -s "$XSESSION_DIR/display" ]] || { echo "Xvfb did not start" >&2; cat "$XSESSION_DIR/xvfb.log" >&2; return 1; }
  DISPLAY=":$(tr -d '[:space:]' <"$XSESSION_DIR/display")"
  export DISPLAY

  [[ -z ${XSESSION_WM:-} ]] || xsession_wm_start "$XSESSION_WM"
  [[ ${XSESSION_TRAY:-trayer} == none ]] || xsession_tray_start
}

# A window manager; running once it has announced itself on the root window (EWMH).
xsession_wm_start() {
  "$1" >"$XSESSION_DIR/wm.log" 2>&1 &
  XSESSION_WM_PID=$!
  local i
  for i in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null && return 0
    sleep 0.05
  done
  echo "$1 did not start" >&2
  cat "$XSESSION_DIR/wm.log" >&2
  return 1
}

# The trayer tray host (XSESSION_TRAY=none leaves it to the test, which may start it later).
xsession_tray_start() {
  trayer --edge top --align right --widthtype pixel --width 120 --height 28 \
    --transparent false --tint 0xd0d0d0 >"$XSESSION_DIR/trayer.log" 2>&1 &
  XSESSION_TRAYER_PID=$!
  timeout 10 xdotool search --sync --class trayer >/dev/null ||
    { echo "trayer did not start" >&2; cat "$XSESSION_DIR/trayer.log" >&2; return 1; }
  sleep 0.3  # trayer takes the tray selection right after mapping its panel
}

xsession_stop() {
  local pid
  for pid in "${XSESSION_TRAYER_PID:-}" "${XSESSION_WM_PID:-}" "${XSESSION_XVFB_PID:-}"; do
    if [[ -n $pid ]]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  if [[ -n "${XSESSION_DIR:-}" ]]; then rm -rf "$XSESSION_DIR"; fi
  XSESSION_TRAYER_PID= XSESSION_WM_PID= XSESSION_XVFB_PID= XSESSION_DIR=
  return 0
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  [[ $# -gt 0 ]] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
  trap xsession_stop EXIT
  xsession_start
  "$@"
fi
