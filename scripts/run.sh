#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Scratchwell (in build-run/, apart from the test builds and
# your own) and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-run -j"$(nproc)"
if [[ -x build-run/app/scratchwell ]]; then
  if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]]; then
    echo "Scratchwell is built (build-run/app/scratchwell) but needs a desktop session to start:" >&2
    echo "neither DISPLAY nor WAYLAND_DISPLAY is set. Run scripts/run.sh from your desktop." >&2
    exit 1
  fi
  exec build-run/app/scratchwell "$@"
fi
if [[ -x build-run/cli/scratchwell-cli ]]; then
  echo "The Scratchwell window is not built yet; the command-line tool is:"
  exec build-run/cli/scratchwell-cli --help
fi
echo "Scratchwell is built, but neither its window nor its command-line tool exists yet."
