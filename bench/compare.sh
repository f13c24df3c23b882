#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scratchwell-cli beside the tools users compare it with, on the same trees: its scan against
# find, fdfind -uu, bfs and two floors of our own (every folder listed with getdents64 and
# nothing else, on 1 and on 8 threads), its clear against rm -rf, and the memory each entry of a
# scan costs it against ncdu's. Each round runs every tool once, in an order that turns from
# round to round; what is printed is the median over the rounds of each round's own ratio, for
# wall time and for CPU time (user and system), so a machine busy with other work weighs on
# both sides of a ratio alike. Prints one table; run as root, it prints a second one for an
# ordinary user, whose scans see only their own processes' open files. Prints figures only.
#
# usage: bench/compare.sh [--quick] [--rounds N] [--trees LIST] [--cores LIST] [--user NAME] [BUILD_DIR]
#   --quick    trees of about 10,000 and 20,000 entries and 3 rounds (a smoke run)
#   --rounds   rounds per tree (default: 7; 3 with --quick)
#   --trees    the trees to measure, e.g. "10k wide deep" (default: all; the empty folder is
#              always measured, for the bytes an entry)
#   --cores    run every tool under taskset -c LIST (e.g. 0,1 for a two-core machine)
#   --user     the ordinary user of the second table when run as root (default: nobody;
#              "" for none)
#   BUILD_DIR  a configured and built tree (default: build); RelWithDebInfo or Release
# Trees: 10k (2 x 5 x 10 folders of 96 files), wide (200 folders of 1,000 files), deep (625
# chains of 64 nested folders, 4 files in each), 1M (20 x 100 x 100 folders of 4 files; at most
# 3 rounds of its clear), and an empty folder for the fixed start cost. They live under $BENCH_DIR (default: $TMPDIR or /tmp)
# and are removed afterwards.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
quick=0 rounds='' cores='' user=nobody inner=0 trees=
build=build
while (($#)); do
  case $1 in
    --quick) quick=1 ;;
    --rounds) rounds=$2; shift ;;
    --trees) trees=$2; shift ;;
    --cores) cores=$2; shift ;;
    --user) user=$2; shift ;;
    --inner) inner=1 ;;  # the ordinary user's run, started by the root's
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) build=$1 ;;
  esac
  shift
done
[[ -n $rounds ]] || rounds=$((quick ? 3 : 7))
build=$(cd "$build" && pwd)
cli="$build/cli/scratchwell-cli"
maketree="$build/bench/scratchwell-bench-tree"
floor="$build/bench/floor/scratchwell-bench-floor"
run="$build/bench/floor/scratchwell-bench-run"
for tool in "$cli" "$maketree" "$floor" "$run"; do
  [[ -x $tool ]] || { echo "missing $tool: build first (cmake --build $build)" >&2; exit 2; }
done
peers=(find fdfind bfs rm ncdu script)
for tool in "${peers[@]}"; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install findutils fd-find bfs ncdu bsdutils)" >&2; exit 2; }
done

work=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/scratchwell-compare.XXXXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"   # never the user's own settings
mkdir -p "$XDG_CONFIG_HOME"
pin=()
[[ -z $cores ]] || pin=(taskset -c "$cores")

# timed COMMAND...: "WALL_US CPU_US PEAK_KIB STATUS" of one run
timed() { "${pin[@]}" "$run" "$@"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (!NR) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

make_tree() {
  local root=$1 shape=$2
  case $shape in
    10k) "$maketree" "$root" 2 5 10 96 ;;
    wide) if ((quick)); then "$maketree" "$root" 1 1 20 1000; else "$maketree" "$root" 1 1 200 1000; fi ;;
    deep) if ((quick)); then "$maketree" "$root" --chains 63 64 4; else "$maketree" "$root" --chains 625 64 4; fi ;;
    1M) "$maketree" "$root" 20 100 100 4 ;;
    empty) mkdir -p "$root" ;;
  esac
}

# ncdu_peak TREE: ncdu's peak memory in KiB once it has read TREE and shows it (in a terminal
# of its own; it keeps the tree only while it shows it).
ncdu_peak() {
  local tree=$1 spid pid prev=-1 cur state peak keys="$work/ncdu-keys" hold
  rm -f "$keys"
  mkfifo "$keys"
  SHELL=/bin/sh TERM=xterm script -qfec "exec ncdu -x -r -0 '$tree'" /dev/null <"$keys" >/dev/null 2>&1 &
  spid=$!
  exec {hold}>"$keys"  # its keyboard stays open until it is read
  for _ in $(seq 100); do pid=$(pgrep -P "$spid" -x ncdu || true); [[ -z $pid ]] || break; sleep 0.05; done
  if [[ -n $pid ]]; then
    # Read once it waits for a key with its CPU time still.
    for _ in $(seq 3000); do
      read -r cur state < <(awk '{ print $14 + $15, $3 }' "/proc/$pid/stat")
      [[ $cur == "$prev" && $state == S ]] && break
      prev=$cur
      sleep 0.2
    done
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
  fi
  exec {hold}>&-
  for _ in $(seq 40); do kill -0 "$spid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$spid" 2>/dev/null || true
  wait "$spid" 2>/dev/null || true
  rm -f "$keys"
  echo "${peak:-0}"
}

declare -A cell
scan_tools=(sw find fdfind bfs floor1 floor8)

scan_command() {
  local tool=$1 tree=$2
  case $tool in
    sw) echo "$cli status --folder $tree" ;;
    find) echo "find $tree -mindepth 1" ;;
    fdfind) echo "fdfind -uu . $tree" ;;
    bfs) echo "bfs $tree -mindepth 1" ;;
    floor1) echo "$floor 1 $tree" ;;
    floor8) echo "$floor 8 $tree" ;;
  esac
}

# measure SHAPE: fills cell[SHAPE,...] with the medians of the per-round ratios
measure() {
  local shape=$1 tree="$work/$1" r i tool
  make_tree "$tree" "$shape"
  local entries
  entries=$(find "$tree" -mindepth 1 | wc -l)
  cell[$shape,entries]=$entries
  # Warm: every tool once.
  for tool in "${scan_tools[@]}"; do read -ra cmd <<<"$(scan_command "$tool" "$tree")"; timed "${cmd[@]}" >/dev/null; done
  local -A wall cpu
  local sw_peak=()
  for ((r = 0; r < rounds; r++)); do
    local n=${#scan_tools[@]}
    for ((i = 0; i < n; i++)); do
      tool=${scan_tools[$(((i + r) % n))]}
      read -ra cmd <<<"$(scan_command "$tool" "$tree")"
      read -r w c p _ < <(timed "${cmd[@]}")
      wall[$tool,$r]=$w cpu[$tool,$r]=$c
      [[ $tool != sw ]] || sw_peak+=("$p")
    done
  done
  local values
  for tool in "${scan_tools[@]}"; do
    values=$(for ((r = 0; r < rounds; r++)); do echo "${wall[$tool,$r]}"; done | median)
    cell[$shape,$tool,wall]=$values
    values=$(for ((r = 0; r < rounds; r++)); do echo "${cpu[$tool,$r]}"; done | median)
    cell[$shape,$tool,cpu]=$values
    [[ $tool != sw ]] || continue
    cell[$shape,$tool,rw]=$(for ((r = 0; r < rounds; r++)); do
      awk -v a="${wall[sw,$r]}" -v b="${wall[$tool,$r]}" 'BEGIN { print a / b }'; done | median)
    cell[$shape,$tool,rc]=$(for ((r = 0; r < rounds; r++)); do
      awk -v a="${cpu[sw,$r]}" -v b="${cpu[$tool,$r]}" 'BEGIN { print (b > 0 ? a / b : "nan") }'; done | median)
  done
  cell[$shape,sw,peak]=$(printf '%s\n' "${sw_peak[@]}" | median)
  [[ $shape != empty ]] || { rm -rf "$tree"; return; }
  cell[$shape,ncdu,peak]=$(ncdu_peak "$tree")
  rm -rf "$tree"

  # Clear: identical fresh trees, one for each, in turns (on the largest tree, three rounds at
  # most: making and removing it twice takes a while).
  local cw=() cc=() rw=() rc=() a="$work/clear-a" b="$work/clear-b" clears=$rounds
  [[ $shape != 1M ]] || clears=$((rounds < 3 ? rounds : 3))
  for ((r = 0; r < clears; r++)); do
    make_tree "$a" "$shape"
    make_tree "$b" "$shape"
    sync
    if ((r % 2)); then
      read -r w2 c2 _ < <(timed rm -rf "$b")
      read -r w1 c1 _ < <(timed "$cli" clear --folder "$a")
    else
      read -r w1 c1 _ < <(timed "$cli" clear --folder "$a")
      read -r w2 c2 _ < <(timed rm -rf "$b")
    fi
    local left
    left=$(find "$a" -mindepth 1 | wc -l)
    ((left == 0)) || echo "warning: the clear left $left entries of $shape" >&2
    rm -rf "$a" "$b"
    cw+=("$w1") cc+=("$c1")
    rw+=("$(awk -v a="$w1" -v b="$w2" 'BEGIN { print a / b }')")
    rc+=("$(awk -v a="$c1" -v b="$c2" 'BEGIN { print (b > 0 ? a / b : "nan") }')")
  done
  cell[$shape,clear,wall]=$(printf '%s\n' "${cw[@]}" | median)
  cell[$shape,clear,cpu]=$(printf '%s\n' "${cc[@]}" | median)
  cell[$shape,clear,rw]=$(printf '%s\n' "${rw[@]}" | median)
  cell[$shape,clear,rc]=$(printf '%s\n' "${rc[@]}" | median)
}

pair() { awk -v w="$1" -v c="$2" 'BEGIN { printf "%.2f / %.2f", w, c }'; }
ms_pair() { awk -v w="$1" -v c="$2" 'BEGIN { printf "%.1f / %.1f", w / 1000, c / 1000 }'; }
per_entry() {  # peak_kib empty_peak_kib entries
  awk -v p="$1" -v e="$2" -v n="$3" 'BEGIN { if (p <= 0 || n <= 0) print "-"; else printf "%.0f", (p - e) * 1024 / n }'
}

table() {
  local shapes=(empty 10k wide deep)
  ((quick)) || shapes+=(1M)
  # shellcheck disable=SC2206  # the list is words
  [[ -z $trees ]] || shapes=(empty $trees)
  for shape in "${shapes[@]}"; do measure "$shape"; done
  local sw_empty=${cell[empty,sw,peak]} ncdu_empty
  ncdu_empty=$(mkdir -p "$work/ncdu-empty" && ncdu_peak "$work/ncdu-empty")
  echo "$(date '+%Y-%m-%d %H:%M'), $(nproc) cores$([[ -z $cores ]] || echo " (tools pinned to cores $cores)"), as $(id -un)," \
       "$(grep -m1 '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" 2>/dev/null | cut -d= -f2) build, $rounds rounds," \
       "load $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "ratios: scratchwell-cli / the other, wall / CPU, medians of each round's ratio"
  echo
  echo "| tree | entries | scan ms, wall / CPU | ÷ find | ÷ fdfind -uu | ÷ bfs | ÷ floor, 1 thread | ÷ floor, 8 threads | clear ms, wall / CPU | ÷ rm -rf | bytes an entry (ncdu) |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  for shape in "${shapes[@]}"; do
    local row="| $shape | ${cell[$shape,entries]} | $(ms_pair "${cell[$shape,sw,wall]}" "${cell[$shape,sw,cpu]}")"
    for tool in find fdfind bfs floor1 floor8; do row+=" | $(pair "${cell[$shape,$tool,rw]}" "${cell[$shape,$tool,rc]}")"; done
    if [[ $shape == empty ]]; then
      row+=" | | | |"
    else
      row+=" | $(ms_pair "${cell[$shape,clear,wall]}" "${cell[$shape,clear,cpu]}") | $(pair "${cell[$shape,clear,rw]}" "${cell[$shape,clear,rc]}")"
      row+=" | $(per_entry "${cell[$shape,sw,peak]}" "$sw_empty" "${cell[$shape,entries]}") ($(per_entry "${cell[$shape,ncdu,peak]}" "$ncdu_empty" "${cell[$shape,entries]}")) |"
    fi
    echo "$row"
  done
  echo
  echo "bytes an entry: peak memory of the scan less that of the empty folder's, by entries"
}

table
if ((!inner)) && [[ $(id -u) == 0 && -n $user ]]; then
  echo
  userwork=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/scratchwell-compare-user.XXXXXX")
  chown "$user" "$userwork"
  args=(--inner --rounds "$rounds" --user "")
  [[ -z $trees ]] || args+=(--trees "$trees")
  ((!quick)) || args+=(--quick)
  [[ -z $cores ]] || args+=(--cores "$cores")
  BENCH_DIR=$userwork setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --reset-env \
    env BENCH_DIR="$userwork" PATH="$PATH" bash "$here/compare.sh" "${args[@]}" "$build" || true
  rm -rf "$userwork"
fi
