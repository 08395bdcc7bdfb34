# Shared by run.sh and test.sh: Debian packages and a private MariaDB server.
# shellcheck shell=bash

KALAWA_PACKAGES=(build-essential cmake ninja-build qt6-base-dev qt6-serialport-dev libqt6sql6-mysql
                 libgtest-dev libcups2-dev libssl-dev mariadb-server mariadb-client cups socat xvfb xauth
                 python3-gammu clang libclang-rt-14-dev libxlsxwriter-dev python3-openpyxl
                 poppler-utils)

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

# A free TCP port on the loopback interface.
free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# start_mariadb DIR PORT: initialises DIR/data when new and starts a server that
# listens on 127.0.0.1:PORT and DIR/mysqld.sock only. Never touches a system server.
start_mariadb() {
    local dir=$1 port=$2
    mkdir -p "$dir"
    if [ ! -d "$dir/data/mysql" ]; then
        mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$dir/data" \
            --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >"$dir/install.log" 2>&1 \
            || { cat "$dir/install.log"; return 1; }
    fi
    mariadbd --no-defaults --user="$(id -un)" --datadir="$dir/data" --socket="$dir/mysqld.sock" \
        --pid-file="$dir/mysqld.pid" --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
        --log-error="$dir/error.log" </dev/null >/dev/null 2>&1 &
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
