#!/usr/bin/env bash
# Builds the Debian package and checks what it holds, its control fields and
# lintian's verdict; then runs the programs and checks the unit from the
# package's own files, extracted into a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

deb=$(scripts/package.sh)
echo "package: $deb"
[ -f "$deb" ] || { echo "FAIL: no package built"; exit 1; }
tmp=$(mktemp -d /tmp/kalawa-package.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# The file list.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$tmp/files"
for file in /usr/bin/kalawa /usr/bin/kalawa-gateway /usr/bin/kalawa-setup \
    /usr/share/applications/kalawa.desktop \
    /usr/share/icons/hicolor/scalable/apps/kalawa.svg /usr/share/icons/hicolor/256x256/apps/kalawa.png \
    /usr/lib/systemd/system/kalawa-gateway.service /usr/lib/systemd/system/kalawa-gateway@.service \
    /usr/share/man/man1/kalawa.1.gz /usr/share/man/man1/kalawa-gateway.1.gz /usr/share/man/man1/kalawa-setup.1.gz \
    /usr/share/doc/kalawa/copyright /usr/share/doc/kalawa/changelog.gz; do
    grep -qxF "$file" "$tmp/files" || fail "the package lacks $file"
done
if grep -E '^/(etc|var|home|root|tmp)/' "$tmp/files"; then fail "the package ships files outside /usr"; fi

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
expected_version="$(head -n 1 VERSION)+$(git rev-list --count HEAD).g$(git rev-parse --short=8 HEAD)"
[ "$(field Package)" = kalawa ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$expected_version" ] || fail "Version is '$(field Version)', not $expected_version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Recommends)" = "mariadb-server, cups" ] || fail "Recommends is '$(field Recommends)'"
depends=$(field Depends)
for needed in libqt6core6 libqt6widgets6 libqt6sql6 libqt6sql6-mysql libqt6serialport6 libqt6charts6 libcups2 libxlsxwriter4 \
    adduser openssl; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
dpkg-deb -I "$deb" postinst | grep -q 'adduser --system' || fail "postinst makes no system user"

# lintian: no errors (the warnings it shows are printed for the log).
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

# The programs and the unit, from the package's own files.
dpkg-deb -x "$deb" "$tmp/root"
"$tmp/root/usr/bin/kalawa-gateway" --help >"$tmp/gateway-help" || fail "kalawa-gateway --help failed"
grep -q -- '--once' "$tmp/gateway-help" || fail "kalawa-gateway --help does not show --once"
"$tmp/root/usr/bin/kalawa-setup" --help >"$tmp/setup-help" || fail "kalawa-setup --help failed"
for program in kalawa kalawa-gateway kalawa-setup; do
    "$tmp/root/usr/bin/$program" --version | grep -qF "$(head -n 1 VERSION)" || fail "$program --version does not say $(head -n 1 VERSION)"
done
grep -q 'workstation' "$tmp/setup-help" || fail "kalawa-setup --help does not show workstation"
units=$tmp/root/usr/lib/systemd/system
grep -qx 'ExecStart=/usr/bin/kalawa-gateway --ini /etc/kalawa/init.ini' "$units/kalawa-gateway.service" ||
    fail "the unit runs another command"
# One modem per instance: kalawa-gateway@ttyUSB0 runs on /dev/ttyUSB0 and goes with it.
template=$units/kalawa-gateway@.service
grep -qx 'ExecStart=/usr/bin/kalawa-gateway --ini /etc/kalawa/init.ini --port /dev/%I' "$template" ||
    fail "the template runs another command"
grep -qx 'BindsTo=dev-%i.device' "$template" || fail "the template is not bound to its device"
# systemd-analyze verify looks for the program at its path: the units run
# the extracted one here. They name their manual page, which this machine
# need not have.
if command -v systemd-analyze >/dev/null; then
    mkdir "$tmp/units"
    for unit in kalawa-gateway.service kalawa-gateway@.service; do
        sed "s|/usr/bin/kalawa-gateway|$tmp/root/usr/bin/kalawa-gateway|" "$units/$unit" >"$tmp/units/$unit"
    done
    systemd-analyze verify --man=no "$tmp/units/kalawa-gateway.service" || fail "systemd-analyze verify rejects the unit"
    systemd-analyze verify --man=no "$tmp/units/kalawa-gateway@ttyUSB0.service" ||
        fail "systemd-analyze verify rejects an instance of the template"
else
    echo "systemd-analyze is not here: the units are not verified"
fi

[ $failures -eq 0 ] && echo "The package holds what it should."
exit $((failures > 0))
