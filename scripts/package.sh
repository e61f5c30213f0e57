#!/usr/bin/env bash
# Builds the Debian package dist/quintabelle_VERSION_ARCH.deb (both
# programs, the starter portal, desktop entries, manual pages, copyright)
# from a release build in build-package/. With the Windows build present
# (build-windows/quintabelle.exe), or with QB_PACKAGE_WINDOWS=1, it also
# writes dist/quintabelle-VERSION-windows-x64.zip through
# scripts/build-windows.sh.
# QB_PACKAGE_BUILD_DIR chooses another build folder.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${QB_PACKAGE_BUILD_DIR:-$repo/build-package}"
dist="$repo/dist"

PACKAGES_WHO=package
# shellcheck source=scripts/packages.sh
source "$repo/scripts/packages.sh"
# dpkg-dev: dpkg-shlibdeps and dpkg-buildflags; binutils: strip.
install_missing dpkg-dev binutils gzip

# Debian's hardening flags, as a package built by its own tools gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
QB_BUILD_DIR="$build_dir" QB_BUILD_TYPE=Release bash "$repo/scripts/setup.sh" \
  -DQB_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags"

version="$("$build_dir/quintabelle" --version | awk '{print $2}')"
arch="$(dpkg --print-architecture)"
deb="$dist/quintabelle_${version}_${arch}.deb"
linux="$repo/packaging/linux"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
# dpkg-shlibdeps looks for the package's files where Debian's tools put them.
root="$stage/src/debian/quintabelle"
cmake --install "$build_dir" --prefix "$root/usr" --strip >/dev/null
# The linker's notes and comments carry nothing a user needs.
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/quintabelle" \
  "$root/usr/bin/quintabelle-config"

doc="$root/usr/share/doc/quintabelle"
install -d "$root/usr/share/man/man1" "$root/usr/share/applications" \
  "$root/usr/share/icons/hicolor/32x32/apps" "$doc"
for page in quintabelle quintabelle-config; do
  sed "s/@VERSION@/$version/" "$linux/$page.1" | gzip -9n >"$root/usr/share/man/man1/$page.1.gz"
done
install -m 0644 "$linux/quintabelle.desktop" "$linux/quintabelle-config.desktop" "$root/usr/share/applications/"
install -m 0644 "$linux/quintabelle.png" "$root/usr/share/icons/hicolor/32x32/apps/"
install -m 0644 "$linux/copyright" "$doc/copyright"
# A native package's change log in Debian's form; what changed is told in
# CHANGELOG.md, which goes beside it.
date_line="$(git -C "$repo" log -1 --format=%cD 2>/dev/null || date -R)"
cat >"$stage/changelog" <<CHANGES
quintabelle ($version) unstable; urgency=medium

  * Release $version: see CHANGELOG.md.gz beside this file.

 -- Quintabelle developers <quintabelle@example.org>  $date_line
CHANGES
gzip -9n <"$stage/changelog" >"$doc/changelog.gz"
gzip -9n <"$repo/CHANGELOG.md" >"$doc/CHANGELOG.md.gz"

# Folders 0755, files 0644, the programs 0755, whatever the umask was.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/"*

# Dependencies from the libraries the programs link, as Debian's tools
# compute them; dpkg-shlibdeps wants a source package's control file.
mkdir -p "$stage/src/debian"
printf 'Source: quintabelle\n\nPackage: quintabelle\nArchitecture: any\n' >"$stage/src/debian/control"
depends="$(cd "$stage/src" && dpkg-shlibdeps -O "$root/usr/bin/quintabelle" "$root/usr/bin/quintabelle-config" |
  sed -n 's/^shlibs:Depends=//p')"

mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<CONTROL
Package: quintabelle
Version: $version
Architecture: $arch
Maintainer: Quintabelle developers <quintabelle@example.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Recommends: xdg-utils
Section: utils
Priority: optional
Description: personal organiser served to a browser on this computer
 Quintabelle is a small web server for one user on one computer: it serves
 a folder of HTML pages and writes a month calendar and week view with a
 diary, a ToDo list with icons, memos, a search over them and a password
 manager with an enciphered store into the pages that ask for them.
 .
 Each user of the computer gets settings of their own in
 ~/.config/quintabelle and a portal folder ~/Quintabelle, made from the
 starter portal at the first start; quintabelle-config sets the port, the
 portal folder and the start at logon.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$dist"
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "package: wrote $deb"

if [ -f "$repo/build-windows/quintabelle.exe" ] || [ -n "${QB_PACKAGE_WINDOWS:-}" ]; then
  bash "$repo/scripts/build-windows.sh"
else
  echo "package: no Windows build in build-windows/ (QB_PACKAGE_WINDOWS=1 builds it): no zip"
fi
