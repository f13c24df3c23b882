#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built package unpacked into a scratch root (dpkg -x): its menu entry, icon and metainfo
# are where a desktop looks and pass their validators, the programs run from there.
#   check_package.sh PACKAGE.deb
set -euo pipefail
deb=${1:?the .deb to check}
root=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-pkgroot.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
fail() { echo "package check: $*" >&2; exit 1; }

shopt -s nullglob
entries=("$root"/usr/share/applications/*.desktop)
metainfos=("$root"/usr/share/metainfo/*.metainfo.xml)
[[ ${#entries[@]} -eq 1 ]] || fail "expected one menu entry, found ${#entries[@]}"
[[ ${#metainfos[@]} -eq 1 ]] || fail "expected one metainfo file, found ${#metainfos[@]}"
out=$(desktop-file-validate "${entries[0]}" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
icon=$(sed -n 's/^Icon=//p' "${entries[0]}")
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon $icon"
[[ -f $root/usr/share/icons/hicolor/48x48/apps/$icon.png ]] || fail "no 48x48 icon $icon"
file -b "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" | grep -q "PNG image data, 48 x 48" ||
  fail "the 48x48 icon is not a 48x48 PNG"
out=$(appstreamcli validate --no-net --pedantic "${metainfos[0]}" 2>&1) || fail "appstreamcli validate: $out"
out=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
grep -q '^[EWIP]: ' <<<"$out" && fail "appstreamcli validate-tree: $out"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "${metainfos[0]}" || fail "the metainfo's licence"
[[ -f $root/usr/share/doc/scratchwell/copyright ]] || fail "no copyright file"
for page in scratchwell scratchwell-cli; do
  [[ -f $root/usr/share/man/man1/$page.1.gz ]] || fail "no manual page $page"
done
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "${entries[0]}")
[[ -x $root/usr/bin/$exec_name ]] || fail "Exec names $exec_name, which the package does not hold"
for program in "$root"/usr/bin/*; do
  if readelf -d "$program" | grep -E '\((RPATH|RUNPATH)\)' >/dev/null; then fail "$(basename "$program") carries a run path"; fi
done
"$root/usr/bin/scratchwell-cli" --version | grep -q '^scratchwell-cli ' || fail "scratchwell-cli --version"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/scratchwell" --version | grep -q '^scratchwell ' ||
  fail "scratchwell --version"
echo "package check: $(basename "$deb") holds a valid menu entry, icon, metainfo and manual pages"
