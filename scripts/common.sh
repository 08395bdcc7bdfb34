# Shared by run.sh and test.sh: Debian packages and a private MariaDB server.
# shellcheck shell=bash

KALAWA_PACKAGES=(build-essential cmake ninja-build clang-format openssl qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-mysql libmariadb-dev pkg-config
                 libgtest-dev libcups2-dev libssl-dev mariadb-server mariadb-client cups socat xvfb xauth
                 python3-gammu clang libclang-rt-14-dev libxlsxwriter-dev python3-openpyxl
                 poppler-utils dpkg-dev lintian libreoffice-calc-nogui)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever of the packages is missing (one apt run, only when needed).
install_packages() {
    local missing=()
    for p in "${KALAWA_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# free_ports [N]: N distinct TCP ports (one without N) that are free on the loopback
# interface, below the kernel's range for outgoing connections, so that no client
# socket of a server started meanwhile takes one before its listener does.
free_ports() {
    /usr/bin/python3 - "${1:-1}" <<'PY'
import random, socket, sys
low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
found = []
while len(found) < int(sys.argv[1]):
    port = random.randrange(10000, max(low, 20000))
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
    except OSError:
        continue
    finally:
        s.close()
    if port not in found:
        found.append(port)
print(*found, sep="\n")
PY
}

# start_mariadb DIR PORT [SERVER OPTION...]: initialises DIR/data when new and starts a
# server that listens on 127.0.0.1:PORT and DIR/mysqld.sock only, with any further
# options (such as --innodb-buffer-pool-size=1G). Never touches a system server.
start_mariadb() {
    local dir=$1 port=$2
    shift 2
    mkdir -p "$dir"
    if [ ! -d "$dir/data/mysql" ]; then
        mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$dir/data" \
            --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >"$dir/install.log" 2>&1 \
            || { cat "$dir/install.log"; return 1; }
    fi
    # A temporary folder of its own: the server's temporary tables are named
    # after its process id, which a server killed before may have left behind.
    mkdir -p "$dir/tmp"
    mariadbd --no-defaults --user="$(id -un)" --datadir="$dir/data" --socket="$dir/mysqld.sock" \
        --pid-file="$dir/mysqld.pid" --port="$port" --bind-address=127.0.0.1 --skip-name-resolve --tmpdir="$dir/tmp" \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
        --log-error="$dir/error.log" "$@" </dev/null >/dev/null 2>&1 &
    local i
    for i in $(seq 1 300); do
        mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "MariaDB did not start; see $dir/error.log" >&2
    tail -n 20 "$dir/error.log" >&2
    return 1
}

# stop_mariadb DIR: shuts the server down and waits for it to end.
stop_mariadb() {
    local dir=$1 pid
    [ -f "$dir/mysqld.pid" ] || return 0
    pid=$(cat "$dir/mysqld.pid")
    mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
}

# mariadb_root DIR: the client as the server's root, over its socket.
mariadb_root() {
    local dir=$1; shift
    mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot "$@"
}

# start_cups DIR: a private CUPS scheduler with every path under DIR, reachable
# only through DIR/cups.sock; exports CUPS_SERVER for libcups, lp and Qt. Its
# one raw queue "kalawa" is the server's default. The test backend "tofile"
# writes each job to FOLDER/<job id> (tofile:FOLDER), byte for byte, so a
# test can read what a printer would have received.
start_cups() {
    local dir=$1 d i
    case $dir in /?*) ;; *) echo "start_cups needs an absolute folder" >&2; return 1 ;; esac
    mkdir -p "$dir"/etc/ppd "$dir"/lib/backend "$dir"/cache "$dir"/state "$dir"/spool/tmp "$dir"/log "$dir"/out
    # The scheduler's own ServerBin: the system's filters beside the test backend.
    for d in /usr/lib/cups/*; do
        [ "${d##*/}" = backend ] || ln -sfn "$d" "$dir/lib/"
    done
    printf '%s\n' '#!/bin/sh' \
        '[ $# -eq 0 ] && { echo "direct tofile \"Unknown\" \"Test file backend\""; exit 0; }' \
        'out=${DEVICE_URI#tofile:}' \
        'mkdir -p "$out" || exit 1' \
        'if [ -n "$6" ]; then cat "$6"; else cat; fi >"$out/$1.part" && mv "$out/$1.part" "$out/$1"' \
        >"$dir/lib/backend/tofile"
    chmod 700 "$dir/lib/backend/tofile"
    printf '%s\n' "ServerRoot $dir/etc" "ServerBin $dir/lib" "CacheDir $dir/cache" "StateDir $dir/state" \
        "RequestRoot $dir/spool" "TempDir $dir/spool/tmp" "AccessLog $dir/log/access_log" \
        "ErrorLog $dir/log/error_log" "PageLog $dir/log/page_log" \
        "SystemGroup root" "FileDevice Yes" >"$dir/etc/cups-files.conf"
    printf '%s\n' "Listen $dir/cups.sock" "LogLevel warn" "Browsing Off" "BrowseLocalProtocols none" \
        "WebInterface No" "DefaultAuthType None" "<Location />" "Order allow,deny" "Allow all" "</Location>" \
        >"$dir/etc/cupsd.conf"
    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.shellpid"
    export CUPS_SERVER=$dir/cups.sock
    # lpstat -r exits 0 either way; its text tells.
    for i in $(seq 1 100); do
        [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ] && break
        kill -0 "$(cat "$dir/cupsd.shellpid")" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$(lpstat -r 2>/dev/null)" != "scheduler is running" ]; then
        echo "CUPS did not start; see $dir/log" >&2
        tail -n 20 "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
        return 1
    fi
    # -m raw warns that raw queues are deprecated; they still pass bytes unchanged.
    lpadmin -p kalawa -E -v "tofile:$dir/out/kalawa" -m raw 2>/dev/null && lpadmin -d kalawa
}

# stop_cups DIR: ends the scheduler that start_cups started there and waits for it.
stop_cups() {
    local dir=$1 pid
    [ -f "$dir/cupsd.shellpid" ] || return 0
    pid=$(cat "$dir/cupsd.shellpid")
    kill "$pid" 2>/dev/null || return 0
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
}

# A Galera cluster of three MariaDB nodes on loopback, for tests and trials.
# DIR/nodeN holds node N's data, socket, pid and log; DIR/ports the ports,
# one line per node: client gcomm ist sst.
galera_node_args() {
    local dir=$1 n=$2 client gcomm ist sst
    read -r client gcomm ist sst < <(sed -n "${n}p" "$dir/ports")
    local peers
    peers=$(awk '{printf "%s127.0.0.1:%s", (NR > 1 ? "," : ""), $2}' "$dir/ports")
    local node=$dir/node$n
    mkdir -p "$node/tmp" && chmod a+rwx "$node/tmp"
    echo --no-defaults --user="$(id -un)" --datadir="$node/data" --socket="$node/mysqld.sock" \
        --pid-file="$node/mysqld.pid" --port="$client" --bind-address=127.0.0.1 --skip-name-resolve \
        --tmpdir="$node/tmp" \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci --log-error="$node/error.log" \
        --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2 \
        --innodb-buffer-pool-size=64M --innodb-log-file-size=32M --performance-schema=OFF \
        --wsrep-on=ON --wsrep-provider=/usr/lib/galera/libgalera_smm.so --wsrep-cluster-name=kalawa \
        --wsrep-node-name=node$n --wsrep-node-address=127.0.0.1:$gcomm --wsrep-sst-method=rsync \
        --wsrep-sst-receive-address=127.0.0.1:$sst \
        "--wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:$gcomm;ist.recv_addr=127.0.0.1:$ist;gcache.size=32M" \
        --wsrep-cluster-address=gcomm://"$peers"
}

# galera_node_synced DIR N: node N has joined and applies the cluster's writes.
galera_node_synced() {
    local node=$1/node$2
    [ "$(mariadb --no-defaults --socket="$node/mysqld.sock" -uroot -N -e \
        "SELECT GROUP_CONCAT(VARIABLE_VALUE ORDER BY VARIABLE_NAME) FROM information_schema.GLOBAL_STATUS
         WHERE VARIABLE_NAME IN ('wsrep_local_state_comment','wsrep_ready')" 2>/dev/null)" = "Synced,ON" ]
}

# start_galera_node DIR N [--wsrep-new-cluster]: starts node N (again) and waits until it is synced.
# Without an option the node joins the running cluster: a joiner starts with an empty data folder and receives a full copy by rsync
# (rsync into a folder that already holds data fails), whose daemon does not
# run as root: the folders are open to everyone. A joiner whose copy fails ends
# itself; it is started again, up to three times.
start_galera_node() {
    local dir=$1 n=$2; shift 2
    local node=$dir/node$n attempt
    for attempt in 1 2 3; do
        run_galera_node "$dir" "$n" "$@" && return 0
        [ $# -eq 0 ] || break
        echo "Galera node $n did not join at attempt $attempt" >&2
    done
    echo "Galera node $n did not join; see $node/error.log" >&2
    grep -F "[ERROR]" "$node/error.log" | tail -n 20 >&2
    tail -n 20 "$node/error.log" >&2
    return 1
}

# run_galera_node DIR N [OPTION...]: one start of node N; a node that is not
# synced within two minutes is stopped.
run_galera_node() {
    local dir=$1 n=$2; shift 2
    local node=$dir/node$n i pid
    [ $# -gt 0 ] || rm -rf --one-file-system "$node/data"
    mkdir -p "$node/data"
    chmod a+rwx "$node" "$node/data"
    # shellcheck disable=SC2046
    mariadbd $(galera_node_args "$dir" "$n") "$@" </dev/null >/dev/null 2>&1 &
    pid=$!
    for i in $(seq 1 1200); do
        galera_node_synced "$dir" "$n" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
}

# start_galera DIR: initialises node 1, bootstraps the cluster with it and lets
# nodes 2 and 3 join. Prints nothing; the client ports are in DIR/ports.
start_galera() {
    local dir=$1 n
    case $dir in /?*) ;; *) echo "start_galera needs an absolute folder" >&2; return 1 ;; esac
    mkdir -p "$dir/node1"
    if [ ! -f "$dir/ports" ]; then
        free_ports 12 | paste -d' ' - - - - >"$dir/ports"
    fi
    if [ ! -d "$dir/node1/data/mysql" ]; then
        mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$dir/node1/data" \
            --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >"$dir/install.log" 2>&1 \
            || { cat "$dir/install.log"; return 1; }
    fi
    start_galera_node "$dir" 1 --wsrep-new-cluster || return 1
    # Both joiners at once: the one that finds node 1 busy as a donor retries
    # until a donor is free, which still overlaps most of the two starts.
    local pids=() status=0
    for n in 2 3; do start_galera_node "$dir" "$n" & pids+=($!); done
    for n in "${pids[@]}"; do wait "$n" || status=1; done
    return $status
}

# galera_port DIR N: the client port of node N.
galera_port() {
    sed -n "${2}p" "$1/ports" | cut -d' ' -f1
}

# stop_galera_node DIR N: shuts node N down and waits for it to end.
stop_galera_node() {
    stop_mariadb "$1/node$2"
}

# stop_galera DIR: stops every node, the last one to bootstrap from last.
stop_galera() {
    local dir=$1 n
    for n in 3 2 1; do stop_galera_node "$dir" "$n"; done
}
