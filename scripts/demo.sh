#!/usr/bin/env bash
# Sets up, builds and starts the server on the demo portal (port 8080).
# Stop it with the page's stop link or with Ctrl+C.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QB_TARGET=quintabelle bash "$repo/scripts/setup.sh"

# The server makes the demo's data folder, demo/QuintabelleData (diaries,
# ToDo list, icons), at start; it is not tracked.
port="$(sed -n 's/^HTTP_PORT=\([0-9]*\).*/\1/p' "$repo/demo/Quintabelle.ini")"
echo "Quintabelle serves the demo portal: open http://localhost:${port}/index.html"
cd "$repo/demo"
exec "$repo/build/quintabelle" --settings "$repo/demo/Quintabelle.ini" "$@"
