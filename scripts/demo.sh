#!/usr/bin/env bash
# Sets up, builds and starts the server on the demo portal (port 8080).
# Stop it with the page's stop link or with Ctrl+C.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QB_TARGET=quintabelle bash "$repo/scripts/setup.sh"

# The server makes the demo's data folder, demo/QuintabelleData (diaries,
# ToDo list, icons), at start; it is not tracked.
# The demo's icons come from demo/icons; icons already there are kept.
mkdir -p "$repo/demo/QuintabelleData/Icon"
for icon in "$repo"/demo/icons/*; do
  target="$repo/demo/QuintabelleData/Icon/$(basename "$icon")"
  [ -e "$target" ] || cp "$icon" "$target"
done

port="$(sed -n 's/^HTTP_PORT=\([0-9]*\).*/\1/p' "$repo/demo/Quintabelle.ini")"
echo "Quintabelle serves the demo portal: open http://localhost:${port}/"
cd "$repo/demo"
exec "$repo/build/quintabelle" --settings "$repo/demo/Quintabelle.ini" "$@"
