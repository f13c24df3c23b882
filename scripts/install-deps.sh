#!/usr/bin/env bash
# Installs the Debian 12 packages that building (and, with --test, testing) needs, when missing.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6
          qt6-qpa-plugins qt6-wayland libgl-dev libxcb1-dev fonts-liberation xdg-utils
          qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)  # translations
if [[ "${1:-}" == "--test" ]]; then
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
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
