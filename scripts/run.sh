#!/usr/bin/env bash
# Installs what is missing, builds Scratchwell and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRATCHWELL_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [[ -x build/app/scratchwell ]]; then
  exec build/app/scratchwell "$@"
fi
if [[ -x build/cli/scratchwell-cli ]]; then
  echo "The Scratchwell window is not built yet; the command-line tool is:"
  exec build/cli/scratchwell-cli --help
fi
echo "Scratchwell is built, but neither its window nor its command-line tool exists yet."
