#!/usr/bin/env bash
# Sets up, builds and starts the server on the demo portal (port 8080, or
# QB_DEMO_PORT). Stop it with the page's stop link or with Ctrl+C.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The server alone: no settings tool, tests, toolkit or fonts to install.
QB_SERVER_ONLY=1 QB_TARGET=quintabelle bash "$repo/scripts/setup.sh"

# The server makes the demo's data folder, demo/QuintabelleData (diaries,
# ToDo list, icons), at start; it is not tracked.
# The demo's icons come from demo/icons; icons already there are kept.
mkdir -p "$repo/demo/QuintabelleData/Icon"
for icon in "$repo"/demo/icons/*; do
  target="$repo/demo/QuintabelleData/Icon/$(basename "$icon")"
  [ -e "$target" ] || cp "$icon" "$target"
done

settings="$repo/demo/Quintabelle.ini"
port="$(sed -n 's/^HTTP_PORT=\([0-9]*\).*/\1/p' "$settings")"
# QB_DEMO_PORT serves on another port: a copy of the settings carries it,
# and the tracked file stays as it is.
if [ -n "${QB_DEMO_PORT:-}" ]; then
  if ! [[ "$QB_DEMO_PORT" =~ ^[0-9]+$ ]]; then
    echo "demo: QB_DEMO_PORT must be a port number (1 to 65535)" >&2
    exit 2
  fi
  port="$QB_DEMO_PORT"
  copy="$(mktemp /tmp/quintabelle-demo-XXXXXX.ini)"
  sed "s/^HTTP_PORT=.*/HTTP_PORT=${port}/" "$settings" > "$copy"
  settings="$copy"
fi
echo "Quintabelle serves the demo portal: open http://localhost:${port}/"
cd "$repo/demo"
exec "$repo/build/quintabelle" --settings "$settings" "$@"
