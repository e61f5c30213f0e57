#!/usr/bin/env bash
# Tests the Debian package as a user gets it: builds it (scripts/package.sh),
# runs lintian on it, then, as root, installs it into this machine, starts
# the installed server as a throwaway user, checks ~/Quintabelle and the
# page it serves, removes the package and checks the user's files stayed.
# Ends with one line "package: N passed, N failed".
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES_WHO=test-package
# shellcheck source=scripts/packages.sh
source "$repo/scripts/packages.sh"

passed=0
failed=0
check() {
  local name="$1"
  shift
  if "$@"; then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "FAILED: $name"
    failed=$((failed + 1))
  fi
}
finish() {
  echo "package: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

install_missing lintian
if ! bash "$repo/scripts/package.sh"; then
  check "package.sh builds the package" false
  finish
fi
version="$(sed -n 's/^project(Quintabelle VERSION \([^ )]*\).*/\1/p' "$repo/CMakeLists.txt")"
deb="$repo/dist/quintabelle_${version}_$(dpkg --print-architecture).deb"
check "the package is named after the version" test -f "$deb"

# Tags kept, each for its reason (see the README's "Debian package"):
#  national-encoding: the starter portal's pages are Shift-JIS, as every
#   page of the system is; the server converts no character set.
lintian_run() {
  lintian --fail-on error,warning --suppress-tags national-encoding "$deb"
}
check "lintian finds no error or warning" lintian_run

# Installing into the machine needs root; CI runs the tests as root.
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing the package needs root"
  finish
fi
if dpkg-query -W -f='${Status}' quintabelle 2>/dev/null | grep -q "install ok installed"; then
  echo "skipped: a quintabelle package is installed on this machine already; left as it is"
  finish
fi

user="qb-pkg-$$"
home="/home/$user"
cleanup() {
  stop_server
  dpkg -r quintabelle >/dev/null 2>&1
  userdel -r "$user" >/dev/null 2>&1
}
trap cleanup EXIT
useradd --create-home --home-dir "$home" --shell /bin/bash "$user" || { check "useradd" false; finish; }

# Runs a command as the user, in their home, with a login's environment.
as_user() {
  (cd "$home" && runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$home" "$@")
}
# A GET of / from the user (the server serves no other account); prints the answer.
get_page() {
  as_user bash -c 'exec 3<>/dev/tcp/127.0.0.1/'"$1"' && printf "GET / HTTP/1.0\r\nHost: localhost\r\n\r\n" >&3 && cat <&3'
}
wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# The installed server started as the user, its output in $log; its own
# process id is kept, so the stop ends that process and no other.
pid_file="$(mktemp)"
chown "$user" "$pid_file"
log="$(mktemp)"
start_server() {
  : >"$pid_file"
  as_user bash -c 'echo $$ >"$0"; exec quintabelle --notify console' "$pid_file" >"$log" 2>&1 &
  wait_for test -s "$pid_file"
}
stop_server() {
  local pid
  pid="$(cat "${pid_file:-/dev/null}" 2>/dev/null)"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  : >"$pid_file"
  wait 2>/dev/null
  return 0
}
port_open() { as_user bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null; }

check "dpkg installs the package" dpkg -i "$deb"
check "both programs are installed" test -x /usr/bin/quintabelle -a -x /usr/bin/quintabelle-config
check "the starter portal is installed" test -f /usr/share/quintabelle/portal/index.html
check "quintabelle --version" test "$(quintabelle --version)" = "quintabelle $version"
check "quintabelle-config --version" test "$(quintabelle-config --version)" = "quintabelle-config $version"
check "the manual pages are installed" test -f /usr/share/man/man1/quintabelle.1.gz -a -f /usr/share/man/man1/quintabelle-config.1.gz

# The first start: settings and portal folder are made, the address is
# printed. Port 8080 may be taken on this machine: the files come first.
settings="$home/.config/quintabelle/Quintabelle.ini"
start_server
check "the first start writes the settings file" wait_for test -f "$settings"
sleep 0.5
stop_server
check "the first start prints the address" grep -q "open http://localhost:8080/" "$log"
check "~/Quintabelle holds the starter page" cmp -s "$home/Quintabelle/index.html" /usr/share/quintabelle/portal/index.html
check "~/Quintabelle holds the starter icons" test -f "$home/Quintabelle/QuintabelleData/Icon/star.png"
check "the settings name ~/Quintabelle" grep -q "^MY_PORTAL_DIR=$home/Quintabelle" "$settings"

# Another port through the installed settings tool, then serve.
port=$((20000 + RANDOM % 20000))
while port_open "$port"; do port=$((20000 + RANDOM % 20000)); done
check "the settings tool writes the user's file" as_user quintabelle-config --port "$port"
start_server
check "the installed server serves" wait_for port_open "$port"
page="$(get_page "$port")"
check "the starter page is served rendered" grep -q "system=ENDSYSTEM" <<<"$page"
stop_server
rm -f "$log" "$pid_file"

# Removing the package leaves the user's files as they were.
before="$(cd "$home" && find Quintabelle .config -type f -exec md5sum {} + | sort)"
check "dpkg removes the package" dpkg --purge quintabelle
check "the programs are gone" test ! -e /usr/bin/quintabelle -a ! -e /usr/share/quintabelle
after="$(cd "$home" && find Quintabelle .config -type f -exec md5sum {} + | sort)"
check "the user's files stay untouched" test -n "$before" -a "$before" = "$after"
finish
