#!/usr/bin/env bash
# Installs what the end-to-end browser tests (tests/e2e/) need on a Debian machine:
# Debian's Chromium, Node.js and npm, and Japanese fonts for the screenshots (each
# only when missing), then the pinned npm packages from package-lock.json. Safe to
# run again; quick when all is present. The pinned playwright-core runs on
# Node.js 18 (Debian 12's own) and newer.
#
# Usage: bash scripts/install-e2e.sh        (as root, or with sudo available)
# Then:  node --test tests/e2e/
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "install-e2e: need root (or sudo) to run: $*" >&2
    exit 1
  fi
}

missing=()
# The tests launch Chromium from this exact path (see tests/e2e/server.mjs).
[ -x /usr/bin/chromium ] || missing+=(chromium)
# Judge Node.js and npm by their commands, not by dpkg: a machine may carry a
# Node.js build that bundles npm, and Debian's npm package would clash with it.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
# Screenshots must show the Japanese texts, not empty boxes.
dpkg-query -W -f='${Status}' fonts-noto-cjk 2>/dev/null | grep -q "install ok installed" || missing+=(fonts-noto-cjk)

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-e2e: installing ${missing[*]}"
  # Other installs on this machine may hold the dpkg lock: wait for them.
  as_root apt-get -o DPkg::Lock::Timeout=600 update
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

node_major="$(node -p 'process.versions.node.split(".")[0]')"
if [ "$node_major" -lt 18 ]; then
  echo "install-e2e: warning: Node.js $(node --version) found; playwright-core needs Node.js 18 or newer" >&2
fi

cd "$repo_root"
npm ci --no-audit --no-fund

echo "install-e2e: ready ($(/usr/bin/chromium --version 2>/dev/null || echo 'chromium: version unknown'), node $(node --version))"
