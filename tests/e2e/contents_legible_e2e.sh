#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The contents window as it is seen, with paths too long for the Folder column, in English and
# German, at 1x and at 2x (QT_SCALE_FACTOR=2): the window keeps its designed size, and two
# folders that differ only at their end look different, since the column is cut in the middle.
# The cells are found over AT-SPI (run this under dbus-run-session) and cut from a screenshot.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run this under dbus-run-session" >&2; exit 2; }
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_ACCESSIBILITY NO_AT_BRIDGE
atspi() { /usr/bin/python3 "$here/atspi.py" "$@"; }

XSESSION_TRAY=none xsession_start
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  fail "no accessibility bus"

deep=a-rather-long-folder-name/another-long-folder-name/yet-another-level
mkdir -p "$watched/$deep/end-one" "$watched/$deep/end-two"
echo 1 >"$watched/$deep/end-one/notes.txt"
echo 2 >"$watched/$deep/end-two/slides.pptx"
one="$watched/$deep/end-one/"
two="$watched/$deep/end-two/"

for run in "en 1" "de 1" "en 2" "de 2"; do
  read -r lang scale <<<"$run"
  title="Viewing folders:"
  [[ $lang == de ]] && title="Ordner ansehen:"
  step "contents window, $lang at ${scale}x"
  configure 150 150
  LC_ALL=$([[ $lang == de ]] && echo de_DE.UTF-8 || echo C.UTF-8) \
    LANG=$([[ $lang == de ]] && echo de_DE.UTF-8 || echo en_US.UTF-8) \
    QT_SCALE_FACTOR=$scale start_app /s
  status=$(status_window) || fail "no status window ($lang ${scale}x)"
  read -r cx cy < <(centre_of "$status")
  xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 60 1
  contents=$(window_named "$title") || fail "no contents window titled $title"
  atspi wait "table cell" "notes.txt" || fail "the list was not filled"
  sleep 0.5
  read -r _ _ w h < <(geometry "$contents")
  [[ "$w x $h" == "$((493 * scale)) x $((230 * scale))" ]] ||
    fail "the contents window is $w x $h at ${scale}x, not 7395 x 3450 twips"
  name="contents-$lang-${scale}x"
  import -window root "$shots/$name.png"

  # Screen places over AT-SPI may be in the program's own pixels: scaled to the screen's.
  read -r _ _ aw _ < <(atspi extents "$title")
  cut() {  # cell name -> a picture of that cell
    local x y cw ch
    read -r x y cw ch < <(atspi extents "$title" "$1") || fail "no cell $1"
    x=$((x * w / aw)) y=$((y * w / aw)) cw=$((cw * w / aw)) ch=$((ch * w / aw))
    convert "$shots/$name.png" -crop "${cw}x${ch}+${x}+${y}" +repage "$work/$2.png"
  }
  cut "$one" one
  cut "$two" two
  differ=$(compare -metric AE "$work/one.png" "$work/two.png" null: 2>&1 || true)
  [[ ${differ%% *} != 0 ]] || fail "two folders that differ at their end look the same ($lang ${scale}x)"
  cp "$work/one.png" "$shots/$name-folder-cell.png"

  xdotool windowfocus --sync "$contents" key Escape
  gone_named "$title" || fail "Escape did not close the contents window"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
done

echo "PASS"
