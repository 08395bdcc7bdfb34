#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 tree and sends one order
# through it, as an office would: debootstrap a minimal system, apt install
# the package with mariadb-server, kalawa-setup server, then kalawa-gateway
# --once (as the service's user) against the project's GSM modem simulator.
# For a person or a nightly job (root, and Debian's mirror); not part of ./test.sh.
#   scripts/install-test.sh [PACKAGE.deb]    (default: builds it with scripts/package.sh)
# KALAWA_MIRROR: the Debian mirror (default http://deb.debian.org/debian).
# KALAWA_KEEP_TREE=1 keeps the tree for a look afterwards (its path is printed).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
[ "$(id -u)" -eq 0 ] || { echo "Run it as root: debootstrap and chroot need it." >&2; exit 2; }
KALAWA_PACKAGES=(debootstrap dpkg-dev lintian)
install_packages

deb=$(realpath "${1:-$(scripts/package.sh)}")
mirror=${KALAWA_MIRROR:-http://deb.debian.org/debian}
tree=$(mktemp -d /var/tmp/kalawa-install.XXXXXX)
chmod 755 "$tree"   # the root folder of the tree, which its services must enter
# The tree shares this machine's network: its MariaDB takes a free port.
port=$(free_ports)

inside() { chroot "$tree" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# Every process still running inside the tree, found by its root folder.
tree_processes() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$tree" ] && echo "${p#/proc/}"
    done
    return 0
}
cleanup() {
    set +e
    [ -x "$tree/etc/init.d/mariadb" ] && inside /etc/init.d/mariadb stop >/dev/null 2>&1
    local signal pids
    for signal in TERM KILL; do
        pids=$(tree_processes)
        # shellcheck disable=SC2086 # one argument per process
        [ -n "$pids" ] && kill -s "$signal" $pids && sleep 2
    done
    for m in dev/pts proc; do mountpoint -q "$tree/$m" && umount "$tree/$m"; done
    # Never remove a tree that still has something mounted in it.
    if grep -q " $tree/" /proc/mounts; then
        echo "Something is still mounted under $tree; the tree is left as it is." >&2
    elif [ "${KALAWA_KEEP_TREE:-0}" = 1 ]; then
        echo "The tree is kept in $tree"
    else
        rm -rf --one-file-system "$tree"
    fi
}
trap cleanup EXIT
step() { echo; echo "=== $*"; }

step "debootstrap bookworm into $tree"
debootstrap --variant=minbase bookworm "$tree" "$mirror" >"$tree.debootstrap.log" 2>&1 \
    || { tail -n 20 "$tree.debootstrap.log"; exit 1; }
rm -f "$tree.debootstrap.log"
# debootstrap made the tree's own device nodes; the pseudo-terminals of the
# modem simulator come from a devpts of the tree's own, not this machine's.
mount -t proc proc "$tree/proc"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$tree/dev/pts"
ln -sfn pts/ptmx "$tree/dev/ptmx"
# A machine id, as every installed system has one (the workstation identifier).
head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$tree/etc/machine-id"
# No service starts by itself inside the tree; MariaDB is started below.
printf '#!/bin/sh\nexit 101\n' >"$tree/usr/sbin/policy-rc.d"
chmod 755 "$tree/usr/sbin/policy-rc.d"

step "apt install ./$(basename "$deb") mariadb-server"
cp "$deb" "$tree/root/"
inside apt-get update -q
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./root/$(basename "$deb")" mariadb-server \
    python3-gammu
rm "$tree/usr/sbin/policy-rc.d"
inside getent passwd kalawa >/dev/null || { echo "FAIL: no user kalawa"; exit 1; }
[ "$(inside stat -c '%a %U:%G' /etc/kalawa)" = "750 root:kalawa" ] || { echo "FAIL: /etc/kalawa"; exit 1; }

step "MariaDB on port $port"
printf '[mysqld]\nport = %s\n' "$port" >"$tree/etc/mysql/mariadb.conf.d/99-kalawa-test.cnf"
inside /etc/init.d/mariadb start

step "kalawa-setup server"
printf '%s\n' "$(head -c 12 /dev/urandom | base64 | tr -d '/+=')" | inside kalawa-setup server --port "$port"
[ "$(inside stat -c '%a %U:%G' /etc/kalawa/init.ini)" = "640 root:kalawa" ] \
    || { echo "FAIL: /etc/kalawa/init.ini is not 0640 root:kalawa"; exit 1; }

step "one order, the modem simulator and kalawa-gateway --once"
mkdir -p "$tree/opt/kalawa-test"
cp tools/gsm_modem_sim.py tools/gsmcodec.py "$tree/opt/kalawa-test/"
# The service's own user and data folder (systemd makes it as StateDirectory).
inside install -d -o kalawa -g kalawa -m 0750 /var/lib/kalawa
inside runuser -u kalawa -- /usr/bin/python3 /opt/kalawa-test/gsm_modem_sim.py --link /tmp/kalawa-modem \
    --log /tmp/kalawa-modem.log --autoreply "Transaksi berhasil diproses." --reply-delay 1 \
    >"$tree/tmp/kalawa-modem.out" 2>&1 &
for _ in $(seq 1 100); do grep -q '^READY' "$tree/tmp/kalawa-modem.out" && break; sleep 0.1; done
grep -q '^READY' "$tree/tmp/kalawa-modem.out" || { cat "$tree/tmp/kalawa-modem.out"; exit 1; }
inside kalawa-setup --host localhost --port "$port" --user root demo-order
# No --ini: a program in /usr/bin finds /etc/kalawa/init.ini by itself.
inside runuser -u kalawa -- env KALAWA_DATA_DIR=/var/lib/kalawa kalawa-gateway --once \
    --port /tmp/kalawa-modem --type WAVECOM | tee "$tree/tmp/gateway.out"

step "the result"
flags=$(inside mariadb -N -e "SELECT DISTINCT flag FROM kalawa.penjualan WHERE catatan='demo'")
if [ "$flags" = 1 ] && grep -q ' OK$' "$tree/tmp/gateway.out"; then
    echo "PASS: the queued order was sent (flag 1) and its reply stored."
else
    echo "FAIL: flags of the demo order: '$flags'"
    exit 1
fi
