#!/usr/bin/env bash
# The Windows server on a desktop, under Wine on a virtual display (Xvfb),
# in a Wine prefix of its own that has a display from its start (the
# notification area lives in Wine's desktop process) and the Japanese font:
#   - the notification icon is added with the tooltip
#     "Quintabelle - http://localhost:PORT/" and removed at the end, both
#     when the menu stops the server and on Ctrl+C (read back through the
#     platform layer's test hook QUINTABELLE_TRAY_LOG);
#   - a double-click runs the browser command with the portal's address
#     (Wine hands it to xdg-open, stood in for by a script);
#   - the menu opens with its two entries; its stop entry asks the stop
#     question in a message box, and Yes ends the server;
#   - a server that cannot bind shows its message box with the port's note;
#   - the settings dialog opens.
# Screenshots of the menu, the boxes and the dialog go to RESULTS: look at
# them. tray_click passes on the shell's clicks to the icon's window.
#
# Usage: desktop_test.sh SERVER.exe CONFIG.exe TRAY_CLICK.exe RESULTS
# QUINTABELLE_BIN and QUINTABELLE_CONFIG_BIN, where set, name the programs
# to test instead (those from the zip). Exit status 77 (skipped) when
# Wine, Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
server="${QUINTABELLE_BIN:-$1}"
config="${QUINTABELLE_CONFIG_BIN:-$2}"
tray_click="$3"
results="$4"

for program in wine Xvfb xdotool import identify; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "skipped: $program is not installed (scripts/build-windows.sh and scripts/test.sh install it)"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
server_pid=""
export WINEPREFIX="$repo/build-windows/wineprefix-desktop"
cleanup() {
  [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/server.log" ] && echo "server's standard error: $(cat "$work/server.log")" >&2
  [ -f "$work/tray.log" ] && echo "icon log: $(tr '\n' ' ' <"$work/tray.log")" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

# shellcheck source=scripts/wine-prefix.sh
source "$repo/scripts/wine-prefix.sh"
qb_wine_prefix
wine wineboot </dev/null >/dev/null 2>&1

# The browser command: Wine opens addresses with xdg-open from PATH.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$work/browser.log" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# A port nothing answers on.
for _ in $(seq 50); do
  port=$((20000 + RANDOM % 20000))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
done
mkdir -p "$work/portal"
printf '[SYSTEM]\r\nMY_PORTAL_DIR=%s\r\nHTTP_PORT=%s\r\n' "$(winepath -w "$work/portal")" "$port" >"$work/Quintabelle.ini"
settings="$(winepath -w "$work/Quintabelle.ini")"
tooltip="Quintabelle - http://localhost:$port/"
export QUINTABELLE_TRAY_LOG
QUINTABELLE_TRAY_LOG="$(winepath -w "$work/tray.log")"

# A window is mapped before it is drawn: shoot again until it shows more
# than a blank background.
shoot() {
  local file="$results/$1"
  mkdir -p "$results"
  for _ in $(seq 50); do
    import -window root "$file"
    [ "$(identify -format '%k' "$file")" -gt 100 ] && break
    sleep 0.2
  done
  echo "screenshot: $file"
}

# Waits until the icon log holds the line, or fails.
wait_log() {
  for _ in $(seq 300); do
    grep -qx "$1" "$work/tray.log" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the icon log never said \"$1\""
}

# Starts the server in the background; extra arguments follow the fixed ones.
start_server() {
  : >"$work/tray.log"
  wine "$server" --settings "$settings" --instance desktop-test "$@" </dev/null 2>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 300); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    kill -0 "$server_pid" 2>/dev/null || fail "the server ended at start"
    sleep 0.1
  done
  fail "the server did not open port $port"
}

# Waits for the server to end; fails unless it ended with status $1.
wait_server_end() {
  for _ in $(seq 300); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$server_pid" 2>/dev/null && fail "the server is still running after $2"
  local status=0
  wait "$server_pid" || status=$?
  server_pid=""
  [ "$status" -eq "$1" ] || fail "the server ended with status $status after $2"
}

click_icon() {
  wine "$tray_click" "$tooltip" "$1" </dev/null >/dev/null 2>&1 || fail "no icon window titled \"$tooltip\" for $1"
}

# 1. Console mode, stopped by Ctrl+C: the icon comes and goes.
start_server --notify console
wait_log added
# A double-click opens the portal in the browser.
click_icon open
for _ in $(seq 300); do
  [ -s "$work/browser.log" ] && break
  sleep 0.1
done
[ "$(cat "$work/browser.log" 2>/dev/null)" = "http://localhost:$port/" ] ||
  fail "the browser command got \"$(cat "$work/browser.log" 2>/dev/null)\", not the portal's address"
# The menu, Japanese and whole.
xdotool mousemove 500 400
click_icon menu
sleep 2
shoot tray-menu.png
xdotool key Escape
kill -INT "$server_pid"
wait_server_end 0 Ctrl+C
grep -qx removed "$work/tray.log" || fail "the icon stayed after Ctrl+C"

# 2. Message boxes. A second server (another instance name) finds the
# port taken: its box names the port, and it shows no icon.
start_server --notify dialog
wait_log added
QUINTABELLE_TRAY_LOG="$(winepath -w "$work/tray-2.log")" \
  wine "$server" --settings "$settings" --instance desktop-test-2 --notify dialog </dev/null 2>"$work/server-2.log" &
second_pid=$!
box="$(timeout 30 xdotool search --sync --onlyvisible --name '^quintabelle$' | head -n 1)" ||
  fail "the bind failure did not show"
sleep 1
shoot bind-failure.png
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 100); do
  kill -0 "$second_pid" 2>/dev/null || break
  sleep 0.1
done
status=0
wait "$second_pid" || status=$?
[ "$status" -eq 1 ] || fail "the second server ended with status $status after its bind failure"
[ -s "$work/tray-2.log" ] && fail "a server that could not bind showed its icon"

# The menu's stop asks the stop question; Yes ends the server.
click_icon stop
wait_log stop
box="$(timeout 20 xdotool search --sync --onlyvisible --name '^quintabelle$' | head -n 1)" ||
  fail "the stop question did not show"
sleep 1
shoot stop-question.png
xdotool windowfocus --sync "$box" key Return  # Yes is the default button
wait_server_end 0 "Yes to the stop question"
[ "$(tail -n 1 "$work/tray.log")" = removed ] || fail "the icon stayed after the stop"

# 4. The settings dialog.
wine "$config" --settings "$settings" </dev/null >/dev/null 2>&1 &
config_pid=$!
dialog="$(timeout 30 xdotool search --sync --onlyvisible --name '^QuintabelleConfig$' | head -n 1)" ||
  fail "the settings dialog did not open"
sleep 1
shoot settings-dialog.png
xdotool windowfocus --sync "$dialog" key Escape
for _ in $(seq 100); do
  kill -0 "$config_pid" 2>/dev/null || break
  sleep 0.1
done
kill -9 "$config_pid" 2>/dev/null || true

echo "PASS: the icon came and went, opened the portal, its menu and stop worked; boxes and dialog shot"
