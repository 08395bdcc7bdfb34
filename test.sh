#!/usr/bin/env bash
# Builds Kalawa with AddressSanitizer and UndefinedBehaviorSanitizer, starts a
# throwaway MariaDB server and CUPS scheduler and runs every test. Exits with the tests' result.
#   ./test.sh [ctest arguments, e.g. -L db or -R tst_schema]
# Without arguments it also builds the fuzz targets with clang (build-fuzz/)
# and runs each for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

# What the source alone tells, before anything is built: only the ledger writes orders.
scripts/check-ledger.sh

install_packages

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKALAWA_SANITIZE=ON >/dev/null

tmp=$(mktemp -d /tmp/kalawa-test.XXXXXX)
galera_pid=
cleanup() {
    [ -z "$galera_pid" ] || wait "$galera_pid" 2>/dev/null || true
    stop_galera "$tmp/galera"; stop_cups "$tmp/cups"; stop_mariadb "$tmp/db"; rm -rf --one-file-system "$tmp"
}
trap cleanup EXIT

# The tests labelled cluster need the three-node Galera cluster; it takes about
# a minute to form, so it starts now, beside the build, and only when one of them runs.
test_names() { ctest --test-dir "$build" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p' | sort; }
if [ -n "$(comm -12 <(test_names "$@") <(test_names -L cluster))" ]; then
    (start_galera "$tmp/galera" >"$tmp/galera.log" 2>&1) &
    galera_pid=$!
fi

cmake --build "$build"

fuzz=build-fuzz
if [ $# -eq 0 ]; then
    cmake -S . -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKALAWA_WITH_GUI=OFF -DKALAWA_BUILD_TESTS=OFF -DKALAWA_BUILD_FUZZERS=ON >/dev/null
    cmake --build "$fuzz" --target fuzz_decodesmslist
fi

# The printing tests print through this scheduler (CUPS_SERVER), never the system's.
start_cups "$tmp/cups"
port=$(free_ports)
start_mariadb "$tmp/db" "$port"
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
mariadb_root "$tmp/db" -e "CREATE USER 'kalawa_test'@'127.0.0.1' IDENTIFIED BY '$password';
    GRANT ALL ON *.* TO 'kalawa_test'@'127.0.0.1' WITH GRANT OPTION;"

export KALAWA_TEST_DB_HOST=127.0.0.1 KALAWA_TEST_DB_PORT=$port KALAWA_TEST_DB_USER=kalawa_test
export KALAWA_TEST_DB_PASSWORD=$password KALAWA_TEST_DB_DIR=$tmp/db
export KALAWA_DATA_DIR=$tmp/data XDG_RUNTIME_DIR=$tmp/xdg
mkdir -p "$tmp/xdg" && chmod 700 "$tmp/xdg"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

if [ -n "$galera_pid" ]; then
    wait "$galera_pid" || { cat "$tmp/galera.log"; echo "The Galera cluster did not form" >&2; exit 1; }
    galera_pid=
    mariadb --no-defaults --socket="$tmp/galera/node1/mysqld.sock" -uroot -e \
        "CREATE USER 'kalawa_test'@'127.0.0.1' IDENTIFIED BY '$password'; GRANT ALL ON *.* TO 'kalawa_test'@'127.0.0.1' WITH GRANT OPTION;"
    # Node ports in order; the tests kill and restart nodes through scripts/galera.sh.
    export KALAWA_TEST_GALERA_PORTS=$(scripts/galera.sh ports "$tmp/galera") KALAWA_TEST_GALERA_DIR=$tmp/galera
fi

status=0
ctest --test-dir "$build" --output-on-failure -j2 "$@" || status=$?
# A test that lost its server: show how the server ended.
if [ $status -ne 0 ] && grep -q "got signal" "$tmp/db/error.log" 2>/dev/null; then
    echo "== the test server's error log ==" >&2
    grep -n -A 60 "got signal" "$tmp/db/error.log" | head -n 120 >&2
fi
if [ $# -eq 0 ]; then
    ctest --test-dir "$fuzz" --output-on-failure || status=$?
fi
exit $status
