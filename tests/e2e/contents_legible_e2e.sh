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
atspi_bus_start ||
  fail "no accessibility bus"

deep=a-rather-long-folder-name/another-long-folder-name/yet-another-level
mkdir -p "$watched/$deep/end-one" "$watched/$deep/end-two"
echo 1 >"$watched/$deep/end-one/notes.txt"
echo 2 >"$watched/$deep/end-two/slides.pptx"
one="$watched/$deep/end-one/"
two="$watched/$deep/end-two/"

# Screen places over AT-SPI may be in the program's own pixels: scaled to the screen's.
cell_place() {  # window title, cell name -> "x y w h" on the screenshot of window $contents
  local aw x y cw ch sw
  read -r _ _ aw _ < <(atspi extents "$1") || return 1
  read -r x y cw ch < <(atspi extents "$1" "$2") || return 1
  read -r _ _ sw _ < <(geometry "$contents")
  echo $((x * sw / aw)) $((y * sw / aw)) $((cw * sw / aw)) $((ch * sw / aw))
}
crop() {  # screenshot, "x y w h", picture
  local x y cw ch
  read -r x y cw ch <<<"$2"
  convert "$1" -crop "${cw}x${ch}+${x}+${y}" +repage "$3"
}

# A screenshot of the contents window once it is drawn and still: the cells' places over AT-SPI
# the same before and after it, each cell more than one colour, and both as in the shot before.
# A list that is filled is not yet painted, nor are its columns laid out for good, so the time
# that takes is waited for rather than guessed. Leaves $shots/NAME.png, $work/one.png, $work/two.png.
settled_shot() {  # window title, shot name, first cell, second cell
  local i place1 place2 again1 again2 shot=$shots/$2.png
  rm -f "$work/last-one.png" "$work/last-two.png"
  for i in $(seq $((wait_s * 4))); do
    place1=$(cell_place "$1" "$3") && place2=$(cell_place "$1" "$4") || { sleep 0.25; continue; }
    import -window root "$shot"
    again1=$(cell_place "$1" "$3") && again2=$(cell_place "$1" "$4") || { sleep 0.25; continue; }
    if [[ $place1 == "$again1" && $place2 == "$again2" ]]; then
      crop "$shot" "$place1" "$work/one.png"
      crop "$shot" "$place2" "$work/two.png"
      if (($(convert "$work/one.png" -format %k info:) > 1 && $(convert "$work/two.png" -format %k info:) > 1)) &&
        [[ -f $work/last-one.png ]] &&
        [[ $(compare -metric AE "$work/one.png" "$work/last-one.png" null: 2>&1 || true) == 0* ]] &&
        [[ $(compare -metric AE "$work/two.png" "$work/last-two.png" null: 2>&1 || true) == 0* ]]; then
        return 0
      fi
      cp "$work/one.png" "$work/last-one.png"
      cp "$work/two.png" "$work/last-two.png"
    fi
    sleep 0.25
  done
  return 1
}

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
  name="contents-$lang-${scale}x"
  settled_shot "$title" "$name" "$one" "$two" ||
    fail "the cells of $one and $two were not drawn still ($lang ${scale}x)"
  read -r _ _ w h < <(geometry "$contents")
  [[ "$w x $h" == "$((493 * scale)) x $((230 * scale))" ]] ||
    fail "the contents window is $w x $h at ${scale}x, not 7395 x 3450 twips"
  differ=$(compare -metric AE "$work/one.png" "$work/two.png" null: 2>&1 || true)
  [[ ${differ%% *} != 0 ]] || fail "two folders that differ at their end look the same ($lang ${scale}x)"
  cp "$work/one.png" "$shots/$name-folder-cell.png"

  xdotool windowfocus --sync "$contents" key Escape
  gone_named "$title" || fail "Escape did not close the contents window"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
done

echo "PASS"
