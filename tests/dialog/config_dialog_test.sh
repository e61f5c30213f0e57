#!/usr/bin/env bash
# Opens the settings dialog on a virtual display (Xvfb) and takes a
# screenshot of it, then works it as a person would: the clicks and keys
# are real X events sent with xdotool to the shipped program, which carries
# no test hook.
#   cancel: キャンセル leaves the settings file and the autostart entry
#           exactly as they were.
#   ok:     a refused port keeps the dialog open with its message; then a
#           new port, an emptied folder and the box unticked are written
#           on OK ("exe" for the folder) and the autostart entry is removed.
#
# Usage: config_dialog_test.sh cancel|ok TOOL SCREENSHOT
# Exit status 77 (skipped) when Xvfb, xdotool or ImageMagick is missing;
# scripts/test.sh installs them.
set -euo pipefail

scenario="$1"
tool="$2"
screenshot="$3"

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
ok_x=368
ok_y=371
cancel_x=478
cancel_y=371
port_x=66
port_y=58
folder_x=200
folder_y=190
check_x=31
check_y=306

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

# A window is mapped before it is drawn: shoot again until it shows more
# than a blank background.
shoot() {
  local target="$1" file="$2"
  mkdir -p "$(dirname "$file")"
  for _ in $(seq 50); do
    import -window "$target" "$file"
    [ "$(identify -format '%k' "$file")" -gt 100 ] && break
    sleep 0.2
  done
  [ "$(identify -format '%k' "$file")" -gt 100 ] || fail "the window stayed blank"
  echo "screenshot: $file"
}

click() {
  xdotool mousemove --sync --window "$window" "$1" "$2" click 1
}

# Waits for the tool to end by itself; fails unless it ended with 0.
wait_tool_end() {
  for _ in $(seq 100); do
    kill -0 "$tool_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$tool_pid" 2>/dev/null && fail "the dialog is still open after $1"
  local status=0
  wait "$tool_pid" || status=$?
  tool_pid=""
  [ "$status" -eq 0 ] || fail "the tool ended with status $status: $(cat "$work/tool.log")"
}

shoot "$window" "$screenshot"


if [ "$scenario" = cancel ]; then
  click "$cancel_x" "$cancel_y"
  wait_tool_end キャンセル
  cmp -s "$work/settings.before" "$work/Quintabelle.ini" || fail "キャンセル changed the settings file"
  cmp -s "$work/entry.before" "$work/config/autostart/Quintabelle.desktop" ||
    fail "キャンセル changed the autostart entry"
  [ "$(ls -A "$work/config/autostart")" = "Quintabelle.desktop" ] || fail "キャンセル left files behind"
  echo "PASS: the dialog opened, showed its captions and closed with キャンセル without writing"
  exit 0
fi

# A port out of range: the message shows in a box of its own, the dialog
# stays, nothing is written.
click "$port_x" "$port_y"
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type 0
click "$ok_x" "$ok_y"
alert="$(timeout 20 xdotool search --sync --onlyvisible --name '^QuintabelleConfig$' |
  grep -vx "$window" | head -n 1)" || fail "no message for port 0"
shoot root "${screenshot%.png}-refused.png"
xdotool key Return  # the box opens under the pointer, which has the focus
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^QuintabelleConfig$' | grep -qx "$alert" || break
  sleep 0.1
done
kill -0 "$tool_pid" 2>/dev/null || fail "the dialog closed on a refused port"
cmp -s "$work/settings.before" "$work/Quintabelle.ini" || fail "a refused port was written"

# The refused text is selected: typing replaces it; letters are not taken.
xdotool type 8x1y24
click "$folder_x" "$folder_y"
xdotool key --clearmodifiers ctrl+a BackSpace
click "$check_x" "$check_y"
click "$ok_x" "$ok_y"
wait_tool_end OK
expected="$(printf '; kept as it is\r\n[SYSTEM]\r\nMY_PORTAL_DIR=exe\r\nHTTP_PORT=8124\r\n[CUSTOMTAG]\r\nQUINTABELLE=<!--qb-->\r\n')"
[ "$(cat "$work/Quintabelle.ini")" = "$expected" ] ||
  fail "OK wrote: $(od -c "$work/Quintabelle.ini" | head -n 20)"
[ ! -e "$work/config/autostart/Quintabelle.desktop" ] || fail "the unticked box left the autostart entry"
echo "PASS: OK refused port 0 with its message, then wrote port, folder \"exe\" and removed the entry"
