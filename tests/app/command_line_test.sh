#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's own command line before any window: --help and --version print and end with
# no display, an unknown argument is named on stderr with status 2, and without any display
# the program ends with one line and status 1.
#   SCRATCHWELL   the program to run
set -euo pipefail
: "${SCRATCHWELL:?the program to test}"

work=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-cmdline.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the program with no display of any kind and an empty settings folder.
run() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" \
    "$SCRATCHWELL" "$@" >"$work/out" 2>"$work/err" || status=$?
  echo "$status"
}

status=$(run --version)
[[ $status == 0 ]] || fail "--version: status $status"
[[ $(cat "$work/out") == "scratchwell ${VERSION:?}" ]] || fail "--version printed: $(cat "$work/out")"
[[ ! -s $work/err ]] || fail "--version wrote to stderr: $(cat "$work/err")"

for args in "--help" "-h" "/s --help"; do
  # shellcheck disable=SC2086
  status=$(run $args)
  [[ $status == 0 ]] || fail "$args: status $status"
  grep -q '^Usage: scratchwell ' "$work/out" || fail "$args: no usage line"
  for switch in /s /l --help --version; do
    grep -q "^  $switch " "$work/out" || fail "$args: $switch is not listed"
  done
  [[ ! -s $work/err ]] || fail "$args wrote to stderr: $(cat "$work/err")"
done

for args in "" "/s" "/l"; do
  # shellcheck disable=SC2086
  status=$(run $args)
  [[ $status == 1 ]] || fail "'$args' with no display: status $status"
  [[ $(wc -l <"$work/err") == 1 ]] || fail "'$args' with no display: not one line: $(cat "$work/err")"
  grep -q '^scratchwell: cannot connect to a display: ' "$work/err" ||
    fail "'$args' with no display printed: $(cat "$work/err")"
  [[ ! -s $work/out ]] || fail "'$args' with no display wrote to stdout"
done

# Anything but the switches and Qt's own options: named, with the hint, status 2, before any
# display is looked for.
for case in "--config=/home/lisa/x|unrecognized option '--config=/home/lisa/x'" \
            "/s --frobnicate|unrecognized option '--frobnicate'" \
            "-S|unrecognized option '-S'" \
            "/sl|unrecognized option '/sl'" \
            "/x|unrecognized option '/x'" \
            "-style fusion /l extra|unexpected argument 'extra'" \
            "-reverse=1|unrecognized option '-reverse=1'"; do
  IFS='|' read -r args message <<<"$case"
  # shellcheck disable=SC2086
  status=$(run $args)
  [[ $status == 2 ]] || fail "'$args': status $status"
  [[ $(cat "$work/err") == "scratchwell: $message"$'\n'"Try 'scratchwell --help'." ]] ||
    fail "'$args' printed: $(cat "$work/err")"
  [[ ! -s $work/out ]] || fail "'$args' wrote to stdout"
done

# The switches in either case and Qt's options (with their values) are no error: the start
# goes on to look for a display.
for args in "/S" "/L /s" "-platform xcb" "--platform=xcb" "-style fusion -reverse /s" "-session abc" \
            "--qwindowtitle x /l"; do
  # shellcheck disable=SC2086
  status=$(run $args)
  [[ $status == 1 ]] || fail "'$args': status $status: $(cat "$work/err")"
done

# An X display that cannot be opened, and X11 asked for without a display.
for case in "DISPLAY=not-a-display|/s|no X server answers at DISPLAY=not-a-display" \
            "QT_QPA_PLATFORM=xcb||DISPLAY is not set" \
            "QT_QPA_PLATFORM=xcb|-display not-a-display|no X server answers at DISPLAY=not-a-display" \
            "DISPLAY=not-a-display|--platform xcb /l|no X server answers at DISPLAY=not-a-display"; do
  IFS='|' read -r setting args reason <<<"$case"
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" "$setting" \
    "$SCRATCHWELL" $args >"$work/out" 2>"$work/err" || status=$?
  [[ $status == 1 ]] || fail "$setting: status $status"
  [[ $(cat "$work/err") == "scratchwell: cannot connect to a display: $reason" ]] ||
    fail "$setting printed: $(cat "$work/err")"
done

# A Wayland socket named (alone, or asked for) where no compositor listens.
mkdir -p "$work/runtime"
for case in "WAYLAND_DISPLAY=wayland-9||no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9" \
            "WAYLAND_DISPLAY=$work/runtime/gone|/s|no Wayland compositor answers at WAYLAND_DISPLAY=$work/runtime/gone" \
            "QT_QPA_PLATFORM=wayland||no Wayland compositor answers at WAYLAND_DISPLAY=wayland-0"; do
  IFS='|' read -r setting args reason <<<"$case"
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/runtime" "$setting" "$SCRATCHWELL" $args >"$work/out" 2>"$work/err" || status=$?
  [[ $status == 1 ]] || fail "$setting: status $status"
  [[ $(cat "$work/err") == "scratchwell: cannot connect to a display: $reason" ]] ||
    fail "$setting printed: $(cat "$work/err")"
done

# Nothing started: no settings written, no lock taken.
[[ ! -e $work/config ]] || fail "settings were written: $(find "$work/config")"

[[ $failures == 0 ]] || exit 1
echo "command line: all cases passed"
