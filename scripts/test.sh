#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) with warnings as errors and runs the whole test suite on both.
# Run as root, each suite runs as an ordinary user (SCRATCHWELL_TEST_USER, "nobody" unless
# set), and only the tests labelled "root" run as root, so that a test that needs root cannot
# pass unnoticed and none runs twice. Run as an ordinary user, the root tests are reported as
# skipped. SCRATCHWELL_JOBS sets the parallel jobs (all processors unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
jobs=${SCRATCHWELL_JOBS:-$(nproc)}
test_user=${SCRATCHWELL_TEST_USER:-nobody}

run_ctest() {
  ctest --test-dir "$1" --output-on-failure -j"$jobs" --timeout 600 "${@:2}"
}

# The suite without the root group as test_user: the build tree is theirs meanwhile, with a
# home of its own inside it (not below /tmp, which the folder tests treat as a usual temporary
# folder), and is given back afterwards.
run_as_user() {
  local dir=$1 owner status=0
  owner=$(stat -c %u:%g "$dir")
  mkdir -p "$dir/test-user-home"
  chown -R "$test_user:" "$dir"
  setpriv --reuid="$test_user" --regid="$(id -g "$test_user")" --clear-groups \
    env HOME="$PWD/$dir/test-user-home" USER="$test_user" LOGNAME="$test_user" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600 -LE root || status=$?
  chown -R "$owner" "$dir"
  return "$status"
}

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DSCRATCHWELL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  # Every test is in one of the groups (or the style check's), or -L would leave it out unseen.
  local unlabelled
  unlabelled=$(ctest --test-dir "$dir" -N -LE '^(unit|e2e|root|style)$' | grep -E '^ *Test +#' || true)
  if [[ -n $unlabelled ]]; then
    echo "tests without a label unit, e2e or root (give them one, see tests/TestHelpers.cmake):" >&2
    echo "$unlabelled" >&2
    return 1
  fi
  if [[ $(id -u) -ne 0 ]]; then
    run_ctest "$dir"
  elif ! setpriv --reuid="$test_user" --regid="$(id -g "$test_user")" --clear-groups test -r CMakeLists.txt -a -x .; then
    # A clone below /root, say: the user cannot reach the sources, so everything runs as root.
    echo "-- $test_user cannot read $PWD: the whole suite runs as root"
    run_ctest "$dir"
  else
    echo "-- as $test_user: everything but the root group"
    run_as_user "$dir"
    echo "-- as root: the root group"
    run_ctest "$dir" -L root
  fi
}

echo "== plain build =="
run_suite build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== sanitizer build (ASan + UBSan) =="
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DSCRATCHWELL_SANITIZE=ON
