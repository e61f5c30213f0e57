#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix that the tests own
# (build-windows/wineprefix unless QB_WINEPREFIX names another), never in
# the user's ~/.wine. CTest runs the Windows unit tests through it.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${QB_WINEPREFIX:-$repo/build-windows/wineprefix}"
# The locale, quiet output and no Mono or Gecko.
# shellcheck source=scripts/wine-prefix.sh
source "$repo/scripts/wine-prefix.sh"
exec wine "$@"
