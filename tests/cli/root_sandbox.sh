#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The root folder and the folders around it, given to scratchwell-cli in every spelling, inside a
# sandbox whose / is a scratch tree (and /usr read-only), so that a fault can never reach the
# real root. Every canary must survive; one ordinary folder is cleared to show the sandbox works.
set -euo pipefail
cli=$(readlink -f "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch"/{etc,home/u/tmp,tmp/sub,var/tmp,cfg/Scratchwell,cli}
canaries=(canary etc/canary home/u/canary home/u/tmp/canary var/tmp/canary tmp/canary)
for c in "${canaries[@]}"; do echo canary >"$scratch/$c"; done
ln -s / "$scratch/tmp/toroot"
for l in lib lib64 bin sbin; do ln -s "usr/$l" "$scratch/$l"; done

sandbox() {
  bwrap --bind "$scratch" / --ro-bind /usr /usr --proc /proc --dev /dev --ro-bind "$(dirname "$cli")" /cli \
    --setenv HOME /home/u --setenv XDG_CONFIG_HOME /cfg --unsetenv TMPDIR --chdir /tmp \
    "/cli/$(basename "$cli")" "$@"
}
if ! sandbox --version >/dev/null 2>&1; then
  echo "no sandbox here (bwrap failed)"; exit 77
fi

fail=0
expect() {  # expect EXIT MESSAGE ARGS...
  local want=$1 message=$2; shift 2
  local err code=0
  err=$(sandbox "$@" 2>&1 >/dev/null) || code=$?
  if [[ $code -ne $want || "$err" != *"$message"* ]]; then
    echo "FAIL: $* -> exit $code, '$err' (wanted $want, '$message')"; fail=1
  fi
  for c in "${canaries[@]}"; do
    [[ -e "$scratch/$c" ]] || { echo "FAIL: $* removed /$c"; fail=1; }
  done
}
configure() {
  printf '[Options]\nFolderCount=1\nTempFolder1=%s\nExclusionCount=0\n' "$1" >"$scratch/cfg/Scratchwell/Scratchwell.ini"
}

root="The root folder is never cleared"
for spelling in / // /tmp/.. /./ /tmp/toroot /tmp/toroot/tmp/.. ..; do
  expect 2 "$root" clear --folder "$spelling"
done
expect 2 "The home folder" clear --folder /home/u
expect 2 "The home folder" clear --folder /home/u/tmp/..
expect 2 "System folders" clear --folder /etc
expect 2 "System folders" clear --folder /var
for stored in / /tmp/../ //; do
  configure "$stored"
  expect 2 "$root" clear
done

# The sandbox itself works: an ordinary folder in it is cleared.
touch "$scratch/tmp/sub/f"
configure /tmp/sub/
expect 0 "" clear
[[ ! -e "$scratch/tmp/sub/f" ]] || { echo "FAIL: /tmp/sub/f was not cleared"; fail=1; }
exit $fail
