#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Folders that hold the home folder, reached through bind mounts under other paths, in a private
# mount namespace on a scratch tmpfs; the real home is covered by an empty read-only tmpfs there,
# so that a fault can never reach it. Every canary in the (made up) home folder must survive.
set -euo pipefail
cli=$(readlink -f "$1")
if [[ $(id -u) -ne 0 ]]; then echo "needs root for private mounts"; exit 77; fi
if ! unshare -m --propagation private true 2>/dev/null; then echo "no private mount namespace here"; exit 77; fi
scratch=$(mktemp -d)
trap 'rmdir "$scratch"' EXIT

unshare -m --propagation private bash -s -- "$cli" "$scratch" <<'INNER'
set -euo pipefail
cli=$1 s=$2
mount -t tmpfs scratch "$s"
real_home=$(getent passwd "$(id -u)" | cut -d: -f6)
[[ -d "$real_home" ]] && mount -t tmpfs -o ro,mode=0755 nothing "$real_home"
fail=0
clear_folder() {  # clear_folder HOME FOLDER WANTED-EXIT WANTED-MESSAGE
  local err code=0
  err=$(env HOME="$1" XDG_CONFIG_HOME="$s/cfg" "$cli" clear --folder "$2" 2>&1 >/dev/null) || code=$?
  if [[ $code -ne $3 || "$err" != *"$4"* ]]; then
    echo "FAIL: clear $2 with HOME=$1 -> exit $code, '$err' (wanted $3, '$4')"; fail=1
  fi
}

# The folder above the home folder, bind-mounted elsewhere and watched there.
mkdir -p "$s/base/home/u" "$s/alias"
echo canary >"$s/base/home/u/canary"
mount --bind "$s/base" "$s/alias"
clear_folder "$s/base/home/u" "$s/alias" 2 "The home folder"
clear_folder "$s/base/home/u" "$s/alias/home" 2 "The home folder"
[[ -e "$s/base/home/u/canary" ]] || { echo "FAIL: the home folder was cleared through its alias"; fail=1; }

# The home folder's own folder mounted at another place (/home a bind of /data/homes): the
# folder above the real one is watched, and the scan meets the home folder's parent inside it.
mkdir -p "$s/data/homes/u" "$s/data/other" "$s/home"
echo canary >"$s/data/homes/u/canary"
echo gone >"$s/data/other/f"
mount --bind "$s/data/homes" "$s/home"
clear_folder "$s/home/u" "$s/data" 0 ""
[[ -e "$s/data/homes/u/canary" ]] || { echo "FAIL: the home folder was cleared from a folder above its mount"; fail=1; }
[[ ! -e "$s/data/other/f" ]] || { echo "FAIL: the ordinary folder beside it was not cleared"; fail=1; }
exit $fail
INNER
