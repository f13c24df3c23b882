#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The running program's idle cost: scratchwell /s under Xvfb (with a tray host) watching an
# unchanged tree, its CPU time read from /proc over a window of time, and its peak memory;
# beside it the engine's full scan and cached refresh of the same tree in the same run.
# Prints figures only.
#
# usage: bench/idle_bench.sh [BUILD_DIR] [SECONDS] [RUNS]
#   BUILD_DIR  a configured and built tree (default: build); RelWithDebInfo or Release
#   SECONDS    length of each measurement (default: 120; the long timer ticks every 30 s, and
#              the kernel counts CPU time in ticks of 10 ms)
#   RUNS       measurements of each tree; the median and the spread are printed (default: 3)
# The trees (200,000 files in 200 folders; about 200,000 entries in 40,000 folders; an empty
# folder; about 1,000,000 entries in 200,000 folders, for memory) live under $BENCH_DIR
# (default: $TMPDIR or /tmp) and are removed afterwards.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
seconds=${2:-120}
runs=${3:-3}
app="$build/app/scratchwell"
maketree="$build/bench/scratchwell-bench-tree"
refresh="$build/bench/refresh/scratchwell-bench-refresh"
for tool in "$app" "$maketree" "$refresh"; do
  [[ -x $tool ]] || { echo "missing $tool: build first (cmake --build $build)" >&2; exit 2; }
done

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/scratchwell-idle.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$maketree" "$work/wide" 1 1 200 1000
"$maketree" "$work/deep" 20 20 100 4
mkdir "$work/empty"
"$maketree" "$work/million" 20 100 100 4
sleep 2  # the trees' last changes lie back further than the scan cache's quiet time
ticks=$(getconf CLK_TCK)

# measure TREE: one run of the program on TREE; prints "CPU-seconds-per-hour peak-KiB"
measure() {
  local tree=$1 run=$2
  local home="$work/run-$(basename "$tree")-$run"
  mkdir -p "$home/config/Scratchwell" "$home/runtime"
  chmod 700 "$home/runtime"
  printf '[Options]\nFolderCount=1\nTempFolder1=%s/\n' "$tree" >"$home/config/Scratchwell/Scratchwell.ini"
  (
    # shellcheck source=../tests/e2e/xsession.sh
    source "$here/../tests/e2e/xsession.sh"
    trap xsession_stop EXIT
    xsession_start >/dev/null
    unset DBUS_SESSION_BUS_ADDRESS
    XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb \
      "$app" /s >"$home/log" 2>&1 &
    local pid=$!
    # Started once the tray icon carries the counts of the first scan.
    timeout 120 xdotool search --sync --name 'file\(s\) in' >/dev/null || true
    sleep 1
    local before after
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    local peak
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v t="$((after - before))" -v hz="$ticks" -v s="$seconds" -v p="$peak" \
      'BEGIN { printf "%.2f %d\n", t / hz * 3600 / s, p }'
  )
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "scratchwell /s on an unchanged tree, default timers, CPU over $seconds s, $runs runs"
# The trees are measured side by side, each program in an X session of its own: CPU time is
# counted per process.
for name in wide deep empty million; do
  for ((i = 0; i < runs; i++)); do measure "$work/$name" "$i" >"$work/$name.$i"; done &
done
wait
for name in wide deep empty million; do
  results=()
  for ((i = 0; i < runs; i++)); do results+=("$(cat "$work/$name.$i")"); done
  cpu=$(printf '%s\n' "${results[@]}" | awk '{ print $1 }')
  rss=$(printf '%s\n' "${results[@]}" | awk '{ print $2 }')
  printf '  %-7s CPU %6.2f s per hour (runs: %s), peak memory %.1f MiB\n' "$name" \
    "$(echo "$cpu" | median)" "$(echo "$cpu" | tr '\n' ' ' | sed 's/ $//')" \
    "$(echo "$rss" | sort -n | tail -n1 | awk '{ print $1 / 1024 }')"
done
echo
echo "the engine on the same trees: a full scan and a refresh through the scan cache"
"$refresh" "$work/wide"
"$refresh" "$work/deep"
"$refresh" "$work/million" 3
echo "goals: CPU per hour <= 1 s (wide), <= 10 s (deep); refresh <= 0.1 x a full scan (deep);"
echo "       peak memory <= 64 MiB (million)"
