#!/usr/bin/env bash
# Sets up and starts Kalawa on this machine with a private MariaDB server and a
# demo database, all kept under var/.
#   ./run.sh          install what is missing, build, start the server and Kalawa
#   ./run.sh --stop   stop the private MariaDB server
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

var=$PWD/var
db=$var/mariadb

# The demo modem: the GSM modem simulator on a pseudo-terminal reached through
# var/modem, answering every command SMS as the credit service would.
modem_running() { [ -f "$var/modem.pid" ] && kill -0 "$(cat "$var/modem.pid")" 2>/dev/null; }
start_demo_modem() {
    modem_running && return 0
    /usr/bin/python3 tools/gsm_modem_sim.py --link "$var/modem" --log "$var/modem.log" --control "$var/modem.ctl" \
        --autoreply "Transaksi berhasil diproses. Terima kasih." --reply-delay 3 >"$var/modem.out" 2>&1 &
    echo $! >"$var/modem.pid"
    local i
    for i in $(seq 1 100); do
        grep -q '^READY' "$var/modem.out" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "The demo modem did not start; see $var/modem.out" >&2
    return 1
}

if [ "${1:-}" = "--stop" ]; then
    stop_mariadb "$db"
    if modem_running; then kill "$(cat "$var/modem.pid")"; fi
    rm -f "$var/modem.pid"
    echo "Kalawa's database server and demo modem are stopped."
    exit 0
fi

install_packages

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALAWA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target kalawa kalawa-setup kalawa-gateway

mkdir -p "$var/data"
chmod 700 "$var"
[ -f "$var/port" ] || free_ports >"$var/port"
port=$(cat "$var/port")

if ! mariadb-admin --no-defaults --socket="$db/mysqld.sock" -uroot ping >/dev/null 2>&1; then
    start_mariadb "$db" "$port"
fi

# First run: the database, its user, the demo data and the administrator.
new_password=0
if [ ! -f "$var/db-password" ]; then
    new_password=1
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$var/db-password.new")
    dbpass=$(cat "$var/db-password.new")
    mariadb_root "$db" -e "CREATE DATABASE IF NOT EXISTS kalawa CHARACTER SET utf8mb4;
        CREATE USER IF NOT EXISTS 'kalawa'@'127.0.0.1' IDENTIFIED BY '$dbpass';
        ALTER USER 'kalawa'@'127.0.0.1' IDENTIFIED BY '$dbpass';
        GRANT ALL ON *.* TO 'kalawa'@'127.0.0.1' WITH GRANT OPTION;"
    mv "$var/db-password.new" "$var/db-password"
fi
export KALAWA_DB_PASSWORD
KALAWA_DB_PASSWORD=$(cat "$var/db-password")
setup=("$build/tools/kalawa-setup" --host 127.0.0.1 --port "$port" --user kalawa --database kalawa)
if [ ! -f "$var/demo-installed" ]; then
    "${setup[@]}" install --demo
    # The demo modem's device, as if typed into "Com" and saved.
    mariadb_root "$db" kalawa -e "UPDATE setting SET comport='$var/modem', baudrate='115200', handshake='2', tipemodem='WAVECOM'"
    # Yesterday's order, sent and refused by the credit service: its outcome and the daily report show at once.
    mariadb_root "$db" kalawa -e "INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,
        idcanvaser,grandtotal,userid,flag,carabayar,statusbayar,approval,formatsms,respond,hasil) VALUES
        (CURDATE() - INTERVAL 1 DAY,'09:15:00','0001','081234500002','S10',2,10500,21000,'CV02',21000,'admin',1,
        'TUNAI','LUNAS|admin','admin|DEMO','ORDER.081234500002.2.S10.1234','Transaksi gagal, saldo tidak cukup',
        'GAGAL')"
    touch "$var/demo-installed"
fi
# Every member of staff logs in with a database account of their own; the
# modem sends through the gateway's account, whose file only this user reads.
# Staff may not change tables, so the upgrade of each new build runs here.
if [ ! -f "$var/secured" ]; then
    # The set-up account makes the staff accounts and the routines that check them.
    mariadb_root "$db" -e "GRANT ALL ON *.* TO 'kalawa'@'127.0.0.1' WITH GRANT OPTION"
    touch "$var/secured"
    rm -f "$build/src/init.ini"
fi
"${setup[@]}" secure --ini "$build/src/gateway.ini" >/dev/null
start_demo_modem

# A demo account with a random password, printed once and kept beside the others.
#   create_account COMMAND USERID WHAT
create_account() {
    local file=$var/$2-password
    [ -f "$file" ] && return
    (umask 077; head -c 12 /dev/urandom | base64 | tr -d '/+=' >"$file.new")
    "${setup[@]}" "$1" "$2" <"$file.new"
    mv "$file.new" "$file"
    echo "$3 account created: user '$2', password '$(cat "$file")'"
    echo "(shown once; it is kept in $file, readable by you only)"
}
create_account admin admin Administrator
create_account kiosk kios "Self-service terminal"

program=$build/src/kalawa
unset KALAWA_DB_PASSWORD
# init.ini points the program at the local server, without a password: each
# user logs in with their own (kept when set up otherwise with "Save && Test").
if [ "$new_password" = 1 ] || [ ! -f "$build/src/init.ini" ]; then
    "$build/tools/kalawa-setup" --host 127.0.0.1 --port "$port" --user "" --database kalawa \
        write-ini "$build/src/init.ini"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: Kalawa is a desktop program. Run it on a desktop, or without one as: xvfb-run -a ./run.sh"
    exit 1
fi
export KALAWA_DATA_DIR=$var/data
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$var/runtime
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
exec "$program"
