#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Scan and clear of scratchwell-cli against find and rm -rf on the same synthetic tree
# (about 2,000 folders and 200,000 files), and the tool's peak memory; beside the plain scan, what
# keeping open files and locked folders costs, and what the age rule costs; the plain scan again
# on a tree of about 10,000 entries; and the stall probe: how long the program's windows keep
# their event loop waiting while they scan, list and clear the large tree
# (scratchwell-bench-stall). Prints figures only.
#
# usage: bench/engine_bench.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a configured and built tree (default: build); RelWithDebInfo or Release for figures
#   RUNS       runs of each clear measurement, three times as many scans; medians are printed
#              (default: 5)
# The trees live under $BENCH_DIR (default: $TMPDIR or /tmp) and are removed afterwards.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
cli="$build/cli/scratchwell-cli"
maketree="$build/bench/scratchwell-bench-tree"
for tool in "$cli" "$maketree"; do
  [[ -x $tool ]] || { echo "missing $tool: build first (cmake --build $build)" >&2; exit 2; }
done

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/scratchwell-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"   # never the user's own settings
mkdir -p "$XDG_CONFIG_HOME"

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds

# time_us COMMAND...: wall time of one run in microseconds, output discarded
time_us() {
  local start end
  start=$(now)
  "$@" >/dev/null 2>&1 || true
  end=$(now)
  echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

tree="$work/tree"
"$maketree" "$tree"
folders=$(find "$tree" -mindepth 1 -type d | wc -l)
files=$(find "$tree" -mindepth 1 -type f | wc -l)
echo "tree: $folders folders, $files files ($tree)"
echo "scratchwell-cli status: $("$cli" status --folder "$tree")"
scan_runs=$((runs * 3))
echo "build: $(grep -m1 '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" 2>/dev/null | cut -d= -f2 || echo unknown), runs: $scan_runs scans, $runs clears"
echo

# Scan: warm the cache once, then alternate them all so that each sees the same state. The plain
# scan keeps nothing; the default keeps open files and locked folders; the age run reads every
# entry's times (everything here is new, so it all stays: the work per entry is the same).
find "$tree" -mindepth 1 >/dev/null
"$cli" status --folder "$tree" >/dev/null
scan_tool=() scan_find=() scan_plain=() scan_age=()
for ((i = 0; i < scan_runs; i++)); do
  scan_tool+=("$(time_us "$cli" status --folder "$tree")")
  scan_plain+=("$(time_us "$cli" status --no-keep-open --folder "$tree")")
  scan_age+=("$(time_us "$cli" status --no-keep-open --keep-newer 60 --folder "$tree")")
  scan_find+=("$(time_us find "$tree" -mindepth 1)")
done
st=$(printf '%s\n' "${scan_tool[@]}" | median)
sp=$(printf '%s\n' "${scan_plain[@]}" | median)
sa=$(printf '%s\n' "${scan_age[@]}" | median)
sf=$(printf '%s\n' "${scan_find[@]}" | median)
# (processes come and go meanwhile, so find's complaints are expected)
processes=$( (find /proc -mindepth 1 -maxdepth 1 -name '[0-9]*' 2>/dev/null || true) | wc -l)
descriptors=$( (find /proc/[0-9]*/fd -mindepth 1 -maxdepth 1 2>/dev/null || true) | wc -l)
echo "scan   scratchwell-cli status  median $(ms "$st")  (keeps open files and locked folders)"
echo "scan   status --no-keep-open   median $(ms "$sp")  (plain scan)"
echo "scan   status --keep-newer 60  median $(ms "$sa")  (age rule, without open files)"
echo "scan   find ROOT -mindepth 1   median $(ms "$sf")"
echo "scan   ratio tool/find         $(ratio "$st" "$sf")"
echo "scan   open files cost         $(ms $((st - sp))) ($processes processes, $descriptors descriptors)"
echo "scan   ratio age/plain         $(ratio "$sa" "$sp")"

# The same side by side on a tree of about 10,000 entries, where the fixed start cost weighs more.
small="$work/small"
"$maketree" "$small" 2 5 10 96
find "$small" -mindepth 1 >/dev/null
"$cli" status --folder "$small" >/dev/null
small_tool=() small_plain=() small_find=()
for ((i = 0; i < scan_runs * 2; i++)); do
  small_tool+=("$(time_us "$cli" status --folder "$small")")
  small_plain+=("$(time_us "$cli" status --no-keep-open --folder "$small")")
  small_find+=("$(time_us find "$small" -mindepth 1)")
done
st_small=$(printf '%s\n' "${small_tool[@]}" | median)
sp_small=$(printf '%s\n' "${small_plain[@]}" | median)
sf_small=$(printf '%s\n' "${small_find[@]}" | median)
echo
echo "small  tree of $(find "$small" -mindepth 1 | wc -l) entries, $((scan_runs * 2)) scans"
echo "small  scratchwell-cli status  median $(ms "$st_small")  (keeps open files and locked folders)"
echo "small  status --no-keep-open   median $(ms "$sp_small")  (plain scan)"
echo "small  find ROOT -mindepth 1   median $(ms "$sf_small")"
echo "small  ratio tool/find         $(ratio "$st_small" "$sf_small")"
echo "small  ratio plain/find        $(ratio "$sp_small" "$sf_small")"
rm -rf "$small"

# Peak memory of a scan and of a clear of the whole tree.
peak_kib() {
  if /usr/bin/time -f '%M' true >/dev/null 2>&1; then
    /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1 || true
    tail -n1 "$work/rss"
  else
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
  fi
}
scan_rss=$(peak_kib "$cli" status --folder "$tree")
rm -rf "$tree"

# Clear: each run gets identical fresh trees, one for each tool.
clear_tool=() clear_rm=() clear_rss=0
for ((i = 0; i < runs; i++)); do
  "$maketree" "$work/a"; sync
  clear_tool+=("$(time_us "$cli" clear --folder "$work/a")")
  left=$(find "$work/a" -mindepth 1 | wc -l)
  [[ $left -eq 0 ]] || echo "warning: clear left $left entries" >&2
  rmdir "$work/a"
  "$maketree" "$work/b"; sync
  clear_rm+=("$(time_us rm -rf "$work/b")")
done
"$maketree" "$work/a"; sync
clear_rss=$(peak_kib "$cli" clear --folder "$work/a")
rm -rf "$work/a"
ct=$(printf '%s\n' "${clear_tool[@]}" | median)
cr=$(printf '%s\n' "${clear_rm[@]}" | median)
echo
echo "clear  scratchwell-cli clear   median $(ms "$ct")"
echo "clear  rm -rf                  median $(ms "$cr")"
echo "clear  ratio tool/rm           $(ratio "$ct" "$cr")"
echo
echo "peak memory  status $(awk -v k="$scan_rss" 'BEGIN { printf "%.1f MiB", k / 1024 }'), clear $(awk -v k="$clear_rss" 'BEGIN { printf "%.1f MiB", k / 1024 }')"
echo "goals: scan ratio <= 0.7 (small tree <= 1.0), clear ratio <= 1.05, peak memory < 64 MiB,"
echo "       open files cost <= 20 ms, age ratio <= 2"

stall="$build/bench/stall/scratchwell-bench-stall"
if [[ -x $stall ]]; then
  echo
  BENCH_DIR="$work" "$stall" "$maketree" "$runs" 2>/dev/null
fi
