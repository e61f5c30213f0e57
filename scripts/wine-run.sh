#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix that the tests own
# (build-windows/wineprefix unless QB_WINEPREFIX names another), never in
# the user's ~/.wine. CTest runs the Windows unit tests through it.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${QB_WINEPREFIX:-$repo/build-windows/wineprefix}"
# Quiet, and no offer to install Mono or Gecko into the prefix.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
