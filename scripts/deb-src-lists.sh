#!/usr/bin/env bash
# Prints the machine's configured Debian package sources as source
# entries: every enabled "deb" entry again as "deb-src", with the same
# URIs, suites, components and options, so that apt-get source reaches
# Debian the way the machine already does (its own mirror or proxy).
# Usage: bash scripts/deb-src-lists.sh list|sources [APT_DIR]
#   list     the one-line entries (sources.list and sources.list.d/*.list)
#   sources  the deb822 stanzas (sources.list.d/*.sources)
# APT_DIR is /etc/apt unless given.
set -euo pipefail

form="${1:?list or sources}"
apt_dir="${2:-/etc/apt}"

files=()
case "$form" in
  list)
    [ -f "$apt_dir/sources.list" ] && files+=("$apt_dir/sources.list")
    for f in "$apt_dir"/sources.list.d/*.list; do [ -f "$f" ] && files+=("$f"); done
    ;;
  sources)
    for f in "$apt_dir"/sources.list.d/*.sources; do [ -f "$f" ] && files+=("$f"); done
    ;;
  *)
    echo "deb-src-lists: list or sources, not $form" >&2
    exit 2
    ;;
esac
[ "${#files[@]}" -eq 0 ] && exit 0

if [ "$form" = list ]; then
  # "deb [options] URI suite components": the same with deb-src.
  awk '/^[ \t]*deb[ \t]/ { sub(/deb/, "deb-src"); print }' "${files[@]}"
  exit 0
fi

# deb822: stanzas apart by empty lines; a field may go on over lines that
# start with a blank (an inline key of Signed-By). A stanza whose Types
# hold deb is printed with Types deb-src; one with "Enabled: no" is not.
awk '
  function flush() {
    if (n > 0 && binary && enabled) {
      if (printed++) print ""
      for (i = 1; i <= n; i++) print lines[i]
    }
    n = 0; binary = 0; enabled = 1
  }
  BEGIN { n = 0; binary = 0; enabled = 1 }
  FNR == 1 { flush() }
  /^[ \t]*$/ { flush(); next }
  /^#/ { next }
  tolower($1) == "types:" {
    for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
    lines[++n] = "Types: deb-src"
    next
  }
  tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
  { lines[++n] = $0 }
  END { flush() }
' "${files[@]}"
