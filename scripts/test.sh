#!/usr/bin/env bash
# Sets up and runs every test: unit and integration tests (also once more
# under AddressSanitizer and UndefinedBehaviorSanitizer), each fuzz target
# for 20 s, the end-to-end tests in headless Chromium, the Debian package
# (lintian, and installed and started as a user), and the Windows build's
# tests under Wine.
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
failed_steps=()

step() {
  local name="$1"
  shift
  echo "=== $name"
  if ! "$@" 2>&1 | tee "$logs/$name.log"; then
    failed_steps+=("$name")
  fi
}

# Build failures end the run: nothing below could mean anything.
# The settings dialog's test runs on a virtual display (Xvfb), clicks with
# xdotool and takes its screenshot with ImageMagick. python3-fusepy: the
# case-blind mount that private files are tried through.
QB_EXTRA_PACKAGES="xvfb xauth xdotool imagemagick python3-fusepy" QB_BUILD_DIR="$repo/build" \
  bash "$repo/scripts/setup.sh" -DQB_TESTS=ON -DQB_WERROR=ON || exit 1
QB_BUILD_DIR="$repo/build-asan" QB_BUILD_TYPE=Debug \
  bash "$repo/scripts/setup.sh" -DQB_TESTS=ON -DQB_WERROR=ON -DQB_SANITIZE=ON || exit 1
bash "$repo/scripts/install-e2e.sh" || exit 1

step ctest ctest --test-dir "$repo/build" -j2 --output-on-failure
step ctest-sanitizers env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$repo/build-asan" -j2 --output-on-failure
# The libFuzzer targets (clang): each one a test of the closing count.
step ctest-fuzz bash "$repo/scripts/fuzz.sh" 20
step e2e env QUINTABELLE_BIN="$repo/build/quintabelle" node --test "$repo/tests/e2e/"
# The Debian package: lintian, then installed, used and removed.
step package bash "$repo/scripts/test-package.sh"
# The Windows build, cross-compiled and run under Wine.
step ctest-windows bash "$repo/scripts/test-windows.sh"

# One closing line over all runners.
passed=0
failed=0
# A log may hold several CTest runs (the Windows step has two).
for log in "$logs"/ctest*.log; do
  while read -r line; do
    total="$(sed -E 's/.* out of ([0-9]+)/\1/' <<<"$line")"
    bad="$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")"
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  done < <(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log")
done
e2e_pass="$(grep -E '^# pass [0-9]+' "$logs/e2e.log" | awk '{print $3}' | tail -n 1)"
e2e_fail="$(grep -E '^# fail [0-9]+' "$logs/e2e.log" | awk '{print $3}' | tail -n 1)"
passed=$((passed + ${e2e_pass:-0}))
failed=$((failed + ${e2e_fail:-0}))
package_line="$(grep -E '^package: [0-9]+ passed, [0-9]+ failed' "$logs/package.log" | tail -n 1)"
package_pass="$(sed -nE 's/^package: ([0-9]+) passed.*/\1/p' <<<"$package_line")"
package_fail="$(sed -nE 's/.* ([0-9]+) failed$/\1/p' <<<"$package_line")"
passed=$((passed + ${package_pass:-0}))
failed=$((failed + ${package_fail:-0}))
if [ "${#failed_steps[@]}" -gt 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi

echo
[ "${#failed_steps[@]}" -gt 0 ] && echo "failed steps: ${failed_steps[*]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
