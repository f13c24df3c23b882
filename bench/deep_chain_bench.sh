#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Scan and clear of scratchwell-cli on chains of nested folders (one file in each) against find
# and rm -rf on the same chain, with the tool's peak memory (maximum resident set); then the same
# with something kept: the age rule with every entry newer (all stays), the age rule with none
# newer (every entry's times are read, all goes), and the deepest file held open by a live
# program (it and every folder stay). Prints figures only.
#
# usage: bench/deep_chain_bench.sh [BUILD_DIR] [NAME_LENGTH] [DEPTH...]
#   BUILD_DIR    a configured and built tree (default: build); RelWithDebInfo or Release
#   NAME_LENGTH  bytes of each folder's name (default: 16)
#   DEPTH        the chains to measure (default: 1000 4000 16000)
# The chains live under $BENCH_DIR (default: $TMPDIR or /tmp) and are removed afterwards. The
# chains of the case with none newer are made first and must be a minute old: when the other
# cases take less than that, the bench waits for the rest. Each run of the tool is limited to
# $BENCH_LIMIT_MIB of address space (default: 8192) and $BENCH_TIMEOUT seconds (default: 600),
# so that a cost out of bounds ends as "out of memory" or "timed out" instead of taking the
# machine.
set -euo pipefail

build=${1:-build}
name_length=${2:-16}
shift $(($# > 2 ? 2 : $#)) || true
depths=("$@")
[[ ${#depths[@]} -gt 0 ]] || depths=(1000 4000 16000)
limit_mib=${BENCH_LIMIT_MIB:-8192}
limit_s=${BENCH_TIMEOUT:-600}
cli="$build/cli/scratchwell-cli"
makechain="$build/bench/scratchwell-bench-chain"
for tool in "$cli" "$makechain"; do
  [[ -x $tool ]] || { echo "missing $tool: build first (cmake --build $build)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 2; }

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/scratchwell-chain.XXXXXX")
holder_pid=
cleanup() {
  if [[ -n $holder_pid ]]; then kill "$holder_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"   # never the user's own settings
mkdir -p "$XDG_CONFIG_HOME"

# measure COMMAND...: "SECONDS KIB STATUS" of one run of the tool (wall time, peak resident set,
# exit status), output discarded
measure() {
  local status=0
  /usr/bin/time -f "%e %M" -o "$work/time" \
    timeout "$limit_s" prlimit --as=$((limit_mib << 20)) "$@" >/dev/null 2>"$work/stderr" || status=$?
  echo "$(tail -n1 "$work/time") $status"
}

# outcome STATUS: what a run that did not end as usual came to
outcome() {
  case $1 in
    0|1) grep -qi "memory" "$work/stderr" && echo "out of memory" || true ;;
    124) echo "timed out" ;;
    *) echo "exit $1" ;;
  esac
}

echo "build: $(grep -m1 '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" 2>/dev/null | cut -d= -f2 || echo unknown), names of $name_length bytes, one file per level"

# The chains whose entries must be old for the age rule: made now.
aged_since=$(date +%s)
for depth in "${depths[@]}"; do "$makechain" "$work/aged-$depth" "$depth" "$name_length"; done

echo
echo "nothing kept (no age, nothing held open)"
printf '%7s  %9s %9s %7s %9s  %9s %9s %7s %9s\n' depth find scan "x find" "scan MiB" "rm -rf" clear "x rm" "clear MiB"
for depth in "${depths[@]}"; do
  chain="$work/chain"
  "$makechain" "$chain" "$depth" "$name_length"
  find "$chain" >/dev/null  # warm the cache
  read -r find_s _ < <(/usr/bin/time -f "%e %M" find "$chain" 2>&1 >/dev/null)
  read -r scan_s scan_kib scan_status < <(measure "$cli" status --folder "$chain")
  found=$("$cli" status --folder "$chain" 2>/dev/null || true)
  "$makechain" "$work/copy" "$depth" "$name_length"
  find "$work/copy" >/dev/null
  read -r rm_s _ < <(/usr/bin/time -f "%e %M" rm -rf "$work/copy" 2>&1 >/dev/null)
  read -r clear_s clear_kib clear_status < <(measure "$cli" clear --folder "$chain")
  left=$(find "$chain" -mindepth 1 | wc -l)
  awk -v d="$depth" -v f="$find_s" -v s="$scan_s" -v sk="$scan_kib" -v r="$rm_s" -v c="$clear_s" -v ck="$clear_kib" 'BEGIN {
    fmax = f > 0.01 ? f : 0.01; rmax = r > 0.01 ? r : 0.01
    printf "%7d  %8.2fs %8.2fs %7.1f %9.1f  %8.2fs %8.2fs %7.1f %9.1f\n", d, f, s, s / fmax, sk / 1024, r, c, c / rmax, ck / 1024 }'
  echo "         found: $found; left after the clear: $left entries $(outcome "$scan_status") $(outcome "$clear_status")"
  rm -rf "$chain"
done
echo "(times of 0.00 s are taken as 0.01 s in the ratios)"

# kept_case DEPTH CASE CHAIN OPTION...: scan and clear of a chain with something kept
kept_case() {
  local depth=$1 case=$2 chain=$3
  shift 3
  local found left scan_s scan_kib scan_status clear_s clear_kib clear_status
  found=$("$cli" status "$@" --folder "$chain" 2>/dev/null | tr '\n' ' ' || true)
  read -r scan_s scan_kib scan_status < <(measure "$cli" status "$@" --folder "$chain")
  read -r clear_s clear_kib clear_status < <(measure "$cli" clear "$@" --folder "$chain")
  left=$(find "$chain" -mindepth 1 | wc -l)
  awk -v d="$depth" -v k="$case" -v s="$scan_s" -v sk="$scan_kib" -v c="$clear_s" -v ck="$clear_kib" -v l="$left" 'BEGIN {
    printf "%7d  %-7s %8.2fs %9.1f  %8.2fs %9.1f  %9d\n", d, k, s, sk / 1024, c, ck / 1024, l }'
  echo "         found: ${found% }$(outcome "$scan_status" | sed 's/^./; scan &/')$(outcome "$clear_status" | sed 's/^./; clear &/')"
}

echo
echo "kept: newer = --keep-newer 60, every entry newer; aged = --keep-newer 1, none newer;"
echo "      held = the deepest file held open (keeping open files on)"
printf '%7s  %-7s %9s %9s  %9s %9s  %9s\n' depth case scan "scan MiB" clear "clear MiB" left
for depth in "${depths[@]}"; do
  chain="$work/chain"
  "$makechain" "$chain" "$depth" "$name_length"
  kept_case "$depth" newer "$chain" --no-keep-open --keep-newer 60
  rm -rf "$chain"

  coproc HOLDER { exec "$makechain" "$chain" "$depth" "$name_length" --hold; }
  holder_pid=$HOLDER_PID
  read -r _ <&"${HOLDER[0]}"
  kept_case "$depth" held "$chain"
  exec {HOLDER[1]}>&-
  wait "$holder_pid" || true
  holder_pid=
  rm -rf "$chain"
done
wait_s=$((aged_since + 62 - $(date +%s)))
if ((wait_s > 0)); then
  echo "(waiting ${wait_s} s until the chains of the aged case are a minute old)"
  sleep "$wait_s"
fi
for depth in "${depths[@]}"; do
  kept_case "$depth" aged "$work/aged-$depth" --no-keep-open --keep-newer 1
  rm -rf "$work/aged-$depth"
done
