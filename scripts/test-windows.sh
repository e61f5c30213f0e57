#!/usr/bin/env bash
# Tests the Windows build under Wine: the unit tests built for Windows
# (through CTest, with scripts/wine-run.sh as the emulator), then the
# integration tests (the Linux test binary in build/, which speaks HTTP)
# against quintabelle.exe and quintabelle-config.exe from the zip. Tests
# that Windows cannot run are listed in tests/windows_skips.txt and
# printed with their reason. The Wine prefix is the tests' own, and is
# stopped at the end; no process of it may remain.
# Usage: bash scripts/test-windows.sh   (after scripts/setup.sh built build/)
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
skips="$repo/tests/windows_skips.txt"
export QB_WINEPREFIX="$repo/build-windows/wineprefix"
export WINEPREFIX="$QB_WINEPREFIX"
# The locale (also for the integration tests' own Wine), quiet output, no
# Mono or Gecko; qb_wine_prefix.
# shellcheck source=scripts/wine-prefix.sh
source "$repo/scripts/wine-prefix.sh"
status=0

bash "$repo/scripts/build-windows.sh" || exit 1

# The desktop test's virtual display, clicks and screenshots, and the
# Japanese font of the Wine prefixes.
PACKAGES_WHO=test-windows
# shellcheck source=scripts/packages.sh
source "$repo/scripts/packages.sh"
install_missing xvfb xauth xdotool imagemagick fonts-noto-cjk || exit 1

# The programs as shipped: unpacked from the zip.
unpacked="$repo/build-windows/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
zip_name="quintabelle-$(sed -n 's/^project(Quintabelle VERSION \([^ )]*\).*/\1/p' "$repo/CMakeLists.txt")-windows-x64.zip"
(cd "$unpacked" && unzip -q "$repo/dist/$zip_name") || exit 1

# A prefix of our own, made once, and one Wine server with its services
# for the whole run. They start here with no output of ours: a service
# started by a test would hold that test's output open for ever.
qb_wine_prefix
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1

# The names of one kind in the skip list, each printed with its reason.
skipped() {
  local kind="$1"
  awk -v kind="$kind" '$1 == kind { name = $2; $1 = ""; $2 = ""; sub(/^ +/, ""); print name "\t" $0 }' "$skips" |
    while IFS=$'\t' read -r name reason; do
      echo "skipped under Wine: $name: $reason" >&2
      echo "$name"
    done
}

echo "=== Windows unit tests (Wine)"
unit_skips="$(skipped unit-test | sed 's/\./\\./g' | paste -sd'|')"
skipped unit >/dev/null  # left out of the build; printed here too
# A test whose Wine process fails to start at all (it happens, rarely,
# when two start at once) gets one more run.
ctest --test-dir "$repo/build-windows" -L unit -j2 --output-on-failure --repeat until-pass:2 \
  ${unit_skips:+-E "^($unit_skips)\$"} || status=1

echo "=== the Windows server on a desktop (Wine, virtual display)"
QUINTABELLE_BIN="$unpacked/quintabelle/quintabelle.exe" \
  QUINTABELLE_CONFIG_BIN="$unpacked/quintabelle/quintabelle-config.exe" \
  ctest --test-dir "$repo/build-windows" -L desktop --output-on-failure || status=1

echo "=== integration tests against the Windows programs (Wine)"
integration_skips="$(skipped integration | sed 's/\./\\./g; s/\*/.*/g' | paste -sd'|')"
QUINTABELLE_BIN="$unpacked/quintabelle/quintabelle.exe" \
  QUINTABELLE_CONFIG_BIN="$unpacked/quintabelle/quintabelle-config.exe" \
  ctest --test-dir "$repo/build" -L integration -j2 --output-on-failure --repeat until-pass:2 \
  ${integration_skips:+-E "^($integration_skips)\$"} || status=1

# Stop the prefix and make sure nothing of it is left running.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
left=()
for environ in /proc/[0-9]*/environ; do
  pid="${environ#/proc/}"
  pid="${pid%/environ}"
  if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then left+=("$pid"); fi
done
if [ "${#left[@]}" -gt 0 ]; then
  echo "test-windows: Wine processes left running: ${left[*]}" >&2
  kill -9 "${left[@]}" 2>/dev/null
  status=1
fi
echo "test-windows: done in ${SECONDS} s"
exit "$status"
