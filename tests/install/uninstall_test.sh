#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/uninstall.sh after a DESTDIR install into a prefix that already holds files of its
# own: everything the install wrote is gone, and the prefix is exactly as it was before.
#   uninstall_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-uninstall-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/stage prefix=/opt/scratchwell-test
mkdir -p "$stage$prefix/bin" "$stage$prefix/share/applications" "$stage/outside"
echo other >"$stage$prefix/bin/other-program"
echo other >"$stage$prefix/share/applications/other.desktop"
echo outside >"$stage/outside/scratchwell"
ln -s /nowhere "$stage$prefix/share/a-link"
listing() { (cd "$stage" && find . -printf '%y %m %p %l\n' | sort); }
before=$(listing)

DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
[[ -x $stage$prefix/bin/scratchwell-cli ]] || { echo "the install wrote no program"; exit 1; }
[[ $(listing) != "$before" ]] || { echo "the install changed nothing"; exit 1; }
# The build's own install record must not matter: a second install elsewhere in between.
cmake --install "$build" --prefix "$work/elsewhere" >/dev/null

DESTDIR=$stage "$source_dir/scripts/uninstall.sh" "$build" --prefix "$prefix"
after=$(listing)
if [[ $after != "$before" ]]; then
  echo "the stage differs from before the install:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
[[ -x $work/elsewhere/bin/scratchwell ]] || { echo "the other install was touched"; exit 1; }
echo "install and uninstall left $stage as it was"
