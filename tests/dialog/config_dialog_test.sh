#!/usr/bin/env bash
# Opens the settings dialog on a virtual display (Xvfb), takes a screenshot
# of it and closes it with its キャンセル button, as a person would: the
# clicks are real X events sent with xdotool to the shipped program, which
# carries no test hook. Cancel must leave the settings file and the
# autostart entry exactly as they were.
#
# Usage: config_dialog_test.sh TOOL SCREENSHOT
# Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick is missing;
# scripts/test.sh installs them.
set -euo pipefail

tool="$1"
screenshot="$2"

for program in Xvfb xdotool import identify; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "skipped: $program is not installed (scripts/test.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
tool_pid=""
cleanup() {
  [ -n "$tool_pid" ] && kill "$tool_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Where the dialog's controls are (the window's own layout, in pixels).
cancel_x=478
cancel_y=371

# A settings file with more than the tool writes, and an autostart entry
# that exists, so the check box starts ticked.
printf '; kept as it is\r\n[SYSTEM]\r\nMY_PORTAL_DIR=/srv/portal\r\nHTTP_PORT=8080\r\n[CUSTOMTAG]\r\nQUINTABELLE=<!--qb-->\r\n' \
  >"$work/Quintabelle.ini"
mkdir -p "$work/config/autostart"
printf '[Desktop Entry]\nType=Application\nName=Quintabelle\nExec=/old/quintabelle\n' \
  >"$work/config/autostart/Quintabelle.desktop"
cp "$work/Quintabelle.ini" "$work/settings.before"
cp "$work/config/autostart/Quintabelle.desktop" "$work/entry.before"

# Xvfb picks a free display number and writes it to the given descriptor.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
export XDG_CONFIG_HOME="$work/config"

"$tool" --settings "$work/Quintabelle.ini" 2>"$work/tool.log" &
tool_pid=$!

window="$(timeout 20 xdotool search --sync --onlyvisible --name '^QuintabelleConfig$' | head -n 1)" ||
  fail "the dialog did not open: $(cat "$work/tool.log")"

# The window is mapped before it is drawn: shoot again until it shows more
# than a blank background.
mkdir -p "$(dirname "$screenshot")"
for _ in $(seq 50); do
  import -window "$window" "$screenshot"
  [ "$(identify -format '%k' "$screenshot")" -gt 100 ] && break
  sleep 0.2
done
[ "$(identify -format '%k' "$screenshot")" -gt 100 ] || fail "the dialog stayed blank"
echo "screenshot: $screenshot"

xdotool mousemove --sync --window "$window" "$cancel_x" "$cancel_y" click 1

for _ in $(seq 100); do
  kill -0 "$tool_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$tool_pid" 2>/dev/null && fail "the dialog is still open after キャンセル"
status=0
wait "$tool_pid" || status=$?
tool_pid=""
[ "$status" -eq 0 ] || fail "the tool ended with status $status: $(cat "$work/tool.log")"

cmp -s "$work/settings.before" "$work/Quintabelle.ini" || fail "キャンセル changed the settings file"
cmp -s "$work/entry.before" "$work/config/autostart/Quintabelle.desktop" ||
  fail "キャンセル changed the autostart entry"
[ "$(ls -A "$work/config/autostart")" = "Quintabelle.desktop" ] || fail "キャンセル left files behind"
echo "PASS: the dialog opened, showed its captions and closed with キャンセル without writing"
