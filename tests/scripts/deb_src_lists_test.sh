#!/usr/bin/env bash
# scripts/deb-src-lists.sh on a made-up /etc/apt: the source entries are
# the enabled binary entries again, in both forms, with their options.
# Usage: deb_src_lists_test.sh SCRIPT
set -euo pipefail

script="$1"
apt="$(mktemp -d)"
trap 'rm -rf "$apt"' EXIT
mkdir -p "$apt/sources.list.d"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# One-line entries: options kept, comments and source entries left out.
cat >"$apt/sources.list" <<'LIST'
# a comment
deb http://mirror.example/debian bookworm main contrib
deb [signed-by=/usr/share/keyrings/k.gpg arch=amd64] http://proxy.example:3142/debian bookworm-updates main
deb-src http://mirror.example/debian bookworm main
#deb http://old.example/debian bullseye main
LIST
printf 'deb http://extra.example/debian bookworm-backports main\n' >"$apt/sources.list.d/extra.list"
printf 'deb http://ignored.example/debian sid main\n' >"$apt/sources.list.d/left.list.disabled"

# deb822: a stanza with both types, one disabled, one with an inline key
# that goes on over lines, one of source entries only.
cat >"$apt/sources.list.d/debian.sources" <<'SOURCES'
Types: deb deb-src
# a comment inside
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://off.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 AAAA
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://only-src.example/debian
Suites: bookworm
Components: main
SOURCES

list="$(bash "$script" list "$apt")"
expected_list='deb-src http://mirror.example/debian bookworm main contrib
deb-src [signed-by=/usr/share/keyrings/k.gpg arch=amd64] http://proxy.example:3142/debian bookworm-updates main
deb-src http://extra.example/debian bookworm-backports main'
[ "$list" = "$expected_list" ] || fail "one-line entries: got
$list"

sources="$(bash "$script" sources "$apt")"
expected_sources='Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 AAAA
 -----END PGP PUBLIC KEY BLOCK-----'
[ "$sources" = "$expected_sources" ] || fail "deb822 stanzas: got
$sources"

# A machine with no sources at all: nothing, and no failure.
empty="$(mktemp -d)"
[ -z "$(bash "$script" list "$empty")$(bash "$script" sources "$empty")" ] || fail "sources from an empty folder"
rmdir "$empty"
echo "PASS: source entries made from both forms, disabled and comment lines left out"
