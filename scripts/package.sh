#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the tracked files (as they are in the working tree) in a
# scratch folder, so that nothing is written next to the clone, and runs lintian on it,
# failing on any error or warning. The packages end up in OUT (build-deb unless given).
#   scripts/package.sh [OUT]          DEB_BUILD_OPTIONS=nocheck leaves out the tests
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-build-deb}" && cd "${1:-build-deb}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/scratchwell-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

version=$(dpkg-parsechangelog -S Version)
src="$scratch/scratchwell-$version"
mkdir "$src"
git ls-files -z | while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$src"

# nocheck also as the build profile, so that the test packages are not asked for.
profiles=()
[[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]] && profiles=(-Pnocheck)
(cd "$src" && dpkg-buildpackage -us -uc -b "${profiles[@]}" -j"${SCRATCHWELL_JOBS:-$(nproc)}")
changes=("$scratch"/scratchwell_"$version"_*.changes)
lintian_log="$out/lintian.log"
lintian --pedantic --display-info --fail-on error,warning "${changes[0]}" | tee "$lintian_log"
cp "$scratch"/*.deb "$scratch"/*.changes "$scratch"/*.buildinfo "$out"/
echo "packages in $out; lintian said: $(grep -c '^[EW]: ' "$lintian_log" || true) errors and warnings"
