#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer harnesses of tests/fuzz with Debian's clang (ASan and UBSan) in
# build-fuzz and runs each for SECONDS (60 unless given) from its seed corpus; new inputs go
# to build-fuzz/corpus/, a crash fails the run and leaves its input in build-fuzz/.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh --fuzz
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DSCRATCHWELL_SANITIZE=ON -DSCRATCHWELL_FUZZ=ON -DSCRATCHWELL_WERROR=ON >/dev/null
cmake --build "$build" -j"${SCRATCHWELL_JOBS:-$(nproc)}" --target fuzz_settings fuzz_gui_command_line fuzz_cli_arguments

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for name in settings gui_command_line cli_arguments; do
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  echo "== fuzz_$name for $seconds s =="
  (cd "$build" && "./tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 "corpus/$name" "$PWD/../tests/fuzz/corpus/$name") >/dev/null 2>"$build/fuzz_$name.log" || {
    tail -n 60 "$build/fuzz_$name.log"; echo "fuzz_$name found a fault" >&2; exit 1; }
  grep -E "^stat::number_of_executed_units|^Done" "$build/fuzz_$name.log" || tail -n 3 "$build/fuzz_$name.log"
done
