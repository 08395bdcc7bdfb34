#!/usr/bin/env bash
# Builds the Debian package kalawa_<version>_<arch>.deb from a Release build in
# build-package/ (kept between runs, so a later run only builds what changed).
# The version is the project's, the number of commits and the commit:
# 2.1+<count>.g<commit>.
#   scripts/package.sh [OUTPUT_DIR]     (default build-package/); prints the package's path
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
umask 022

install_packages >&2

build="build-package"
out=$(realpath -m "${1:-$build}")
packaging=$PWD/packaging

project_version=$(head -n 1 VERSION)
version=$project_version+$(git rev-list --count HEAD).g$(git rev-parse --short=8 HEAD)
arch=$(dpkg --print-architecture)
maintainer=${KALAWA_MAINTAINER:-$(git log -1 --format='%an <%ae>')}

# Debian's hardening flags (stack protector, fortify, relro, now), without its -g.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed -E 's/(^| )-g( |$)/ /')"
ldflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALAWA_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build "$build" --target kalawa kalawa-gateway kalawa-setup >&2

# The tree as dpkg-shlibdeps expects it: debian/<package> beside debian/control.
work=$PWD/$build/deb
root=$work/debian/kalawa
rm -rf "$work"
DESTDIR=$root cmake --install "$build" >/dev/null
for program in kalawa kalawa-gateway kalawa-setup; do
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/bin/$program"
done
gzip -9n "$root"/usr/share/man/man1/*.1

doc=$root/usr/share/doc/kalawa
mkdir -p "$doc"
# The years of the copyright notice: those of the project's first and last commit.
years="$(git log --reverse --format=%cd --date=format:%Y | head -n 1)-$(git log -1 --format=%cd --date=format:%Y)"
sed "s/@YEARS@/$years/" "$packaging/debian/copyright" >"$doc/copyright"
printf 'kalawa (%s) unstable; urgency=medium\n\n  * Built from commit %s.\n\n -- %s  %s\n' \
    "$version" "$(git rev-parse HEAD)" "$maintainer" "$(git log -1 --format=%cD)" | gzip -9n >"$doc/changelog.gz"

mkdir -p "$root/DEBIAN"
printf 'Source: kalawa\n\nPackage: kalawa\nArchitecture: any\n' >"$work/debian/control"
shlibs=$(cd "$work" && dpkg-shlibdeps -O -edebian/kalawa/usr/bin/kalawa -edebian/kalawa/usr/bin/kalawa-gateway \
    -edebian/kalawa/usr/bin/kalawa-setup | sed -n 's/^shlibs:Depends=//p')

cp "$packaging/debian/postinst" "$packaging/debian/prerm" "$packaging/debian/postrm" "$root/DEBIAN/"
chmod 0755 "$root"/DEBIAN/post* "$root"/DEBIAN/prerm
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
# Qt loads its MySQL driver and its display plugins at run time: no binary
# names them, so they are named here.
cat >"$root/DEBIAN/control" <<EOF
Package: kalawa
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $shlibs, libqt6sql6-mysql, qt6-qpa-plugins, adduser, openssl
Recommends: mariadb-server, cups
Section: misc
Priority: optional
Description: back office of a distributor of MKIOS airtime credit
 Kalawa records sales orders of airtime credit to retail outlets and deposit
 transfers to canvasers and credit agents, settles and approves them, and
 keeps the master data. The workstation with a GSM modem sends each approved
 order to the credit service as an SMS command and stores the reply; the SMS
 gateway also runs unattended as the systemd service kalawa-gateway.
 .
 All workstations share one MariaDB database, which kalawa-setup prepares.
 The screens are in Indonesian.
EOF

mkdir -p "$out"
deb=$out/kalawa_${version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >&2
echo "$deb"
