#!/usr/bin/env bash
# Scan and clear of scratchwell-cli against find and rm -rf on the same synthetic tree
# (about 2,000 folders and 200,000 files), and the tool's peak memory. Prints figures only.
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

# Scan: warm the cache once, then alternate the two so that both see the same state.
find "$tree" -mindepth 1 >/dev/null
"$cli" status --folder "$tree" >/dev/null
scan_tool=() scan_find=()
for ((i = 0; i < scan_runs; i++)); do
  scan_tool+=("$(time_us "$cli" status --folder "$tree")")
  scan_find+=("$(time_us find "$tree" -mindepth 1)")
done
st=$(printf '%s\n' "${scan_tool[@]}" | median)
sf=$(printf '%s\n' "${scan_find[@]}" | median)
echo "scan   scratchwell-cli status  median $(ms "$st")"
echo "scan   find ROOT -mindepth 1   median $(ms "$sf")"
echo "scan   ratio tool/find         $(ratio "$st" "$sf")"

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
echo "goals: scan ratio <= 1.0, clear ratio <= 1.05, peak memory < 64 MiB"
