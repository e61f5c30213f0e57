# Debian package helpers shared by the set-up scripts; sourced, not run.
# PACKAGES_WHO names the script in what is printed.

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get without questions; other installs on the machine may hold the
# lock: wait for them.
apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# Installs the named Debian packages that are not installed yet.
install_missing() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  echo "${PACKAGES_WHO:-setup}: installing ${missing[*]}"
  # A fresh machine has empty package lists: without this, install finds nothing.
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
}
