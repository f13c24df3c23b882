#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building needs, when missing; with --test also what the
# tests need, with --package what building and checking the Debian package needs, with --fuzz
# the fuzzers' compiler. Another apt holding its lock is waited for (up to ten minutes).
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6
          qt6-qpa-plugins qt6-wayland libgl-dev libxcb1-dev fonts-liberation xdg-utils
          qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)  # translations
want_test=false want_package=false want_fuzz=false
for arg in "$@"; do
  case "$arg" in
    --test) want_test=true ;;
    --package) want_package=true ;;
    --fuzz) want_fuzz=true ;;
    *) echo "usage: $0 [--test] [--package] [--fuzz]" >&2; exit 2 ;;
  esac
done
if $want_test; then
  packages+=(libgtest-dev xvfb trayer xdotool x11-utils imagemagick desktop-file-utils
             libglib2.0-bin bubblewrap strace                # strace: the no-stat proof
             clang-format                                  # the layout check
             appstream man-db                                # metainfo and manual page checks
             openbox wmctrl                                # window-manager tests (with strace)
             kwin-x11                                      # the KWin test
             dbus-daemon python3-dbus python3-gi           # StatusNotifierItem tray tests
             at-spi2-core python3-pyatspi                  # screen-reader (AT-SPI) tests
             sway waybar grim libwayland-dev libwayland-bin)  # Wayland tests
fi
if $want_package; then
  packages+=(dpkg-dev debhelper fakeroot lintian file desktop-file-utils appstream)
fi
if $want_fuzz; then
  packages+=(clang libclang-rt-14-dev)                # libFuzzer and the sanitizers' runtime
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root (apt-get install ...), or install sudo, and run this again." >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
"${sudo[@]}" "${apt[@]}" update -qq
"${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
