#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Scan and clear of scratchwell-cli on chains of nested folders (one file in each) against find
# and rm -rf on the same chain, with the tool's peak memory (maximum resident set). Prints
# figures only.
#
# usage: bench/deep_chain_bench.sh [BUILD_DIR] [NAME_LENGTH] [DEPTH...]
#   BUILD_DIR    a configured and built tree (default: build); RelWithDebInfo or Release
#   NAME_LENGTH  bytes of each folder's name (default: 16)
#   DEPTH        the chains to measure (default: 1000 4000 16000)
# The chains live under $BENCH_DIR (default: $TMPDIR or /tmp) and are removed afterwards.
set -euo pipefail

build=${1:-build}
name_length=${2:-16}
shift $(($# > 2 ? 2 : $#)) || true
depths=("$@")
[[ ${#depths[@]} -gt 0 ]] || depths=(1000 4000 16000)
cli="$build/cli/scratchwell-cli"
makechain="$build/bench/scratchwell-bench-chain"
for tool in "$cli" "$makechain"; do
  [[ -x $tool ]] || { echo "missing $tool: build first (cmake --build $build)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 2; }

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/scratchwell-chain.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"   # never the user's own settings
mkdir -p "$XDG_CONFIG_HOME"

# measure COMMAND...: "SECONDS KIB" of one run (wall time, peak resident set), output discarded
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
  cat "$work/time"
}

echo "build: $(grep -m1 '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" 2>/dev/null | cut -d= -f2 || echo unknown), names of $name_length bytes, one file per level"
printf '%7s  %9s %9s %7s %9s  %9s %9s %7s %9s\n' depth find scan "x find" "scan MiB" "rm -rf" clear "x rm" "clear MiB"
for depth in "${depths[@]}"; do
  chain="$work/chain"
  "$makechain" "$chain" "$depth" "$name_length"
  find "$chain" >/dev/null  # warm the cache
  read -r find_s _ < <(measure find "$chain")
  read -r scan_s scan_kib < <(measure "$cli" status --folder "$chain")
  found=$("$cli" status --folder "$chain" 2>/dev/null || true)
  "$makechain" "$work/copy" "$depth" "$name_length"
  find "$work/copy" >/dev/null
  read -r rm_s _ < <(measure rm -rf "$work/copy")
  read -r clear_s clear_kib < <(measure "$cli" clear --folder "$chain")
  left=$(find "$chain" -mindepth 1 | wc -l)
  awk -v d="$depth" -v f="$find_s" -v s="$scan_s" -v sk="$scan_kib" -v r="$rm_s" -v c="$clear_s" -v ck="$clear_kib" 'BEGIN {
    fmax = f > 0.01 ? f : 0.01; rmax = r > 0.01 ? r : 0.01
    printf "%7d  %8.2fs %8.2fs %7.1f %9.1f  %8.2fs %8.2fs %7.1f %9.1f\n", d, f, s, s / fmax, sk / 1024, r, c, c / rmax, ck / 1024 }'
  echo "         found: $found; left after the clear: $left entries"
  rm -rf "$chain"
done
echo "(times of 0.00 s are taken as 0.01 s in the ratios)"
