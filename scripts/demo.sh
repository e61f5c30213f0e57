#!/usr/bin/env bash
# Sets up, builds and starts the server on the demo portal (port 8080).
# Stop it with the page's stop link or with Ctrl+C.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$repo/scripts/setup.sh" -DQB_TESTS=OFF

# The demo's data folder (diaries, ToDo list, icons) is made at run time
# inside demo/ and is not tracked.
mkdir -p "$repo/demo/QuintabelleData/Icon"

port="$(sed -n 's/^HTTP_PORT=\([0-9]*\).*/\1/p' "$repo/demo/Quintabelle.ini")"
echo "Quintabelle serves the demo portal: open http://localhost:${port}/index.html"
cd "$repo/demo"
exec "$repo/build/quintabelle" --settings "$repo/demo/Quintabelle.ini" "$@"
