#!/usr/bin/env bash
# A three-node MariaDB Galera cluster on loopback ports, for tests and for
# trying Kalawa on a cluster. Every node's files live under DIR.
#   scripts/galera.sh start DIR          bootstrap node 1, let nodes 2 and 3 join
#   scripts/galera.sh stop DIR           stop the three nodes
#   scripts/galera.sh ports DIR          the client ports of nodes 1, 2 and 3
#   scripts/galera.sh kill-node DIR N    end node N at once, as a crash would
#   scripts/galera.sh start-node DIR N   let node N join again
# The root user reaches each node through DIR/nodeN/mysqld.sock.
set -euo pipefail
source "$(dirname "$0")/common.sh"

usage() { sed -n '2,9s/^# \{0,1\}//p' "$0" >&2; exit 2; }
[ $# -ge 2 ] || usage
command=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)

case $command in
start) start_galera "$dir" ;;
stop) stop_galera "$dir" ;;
ports) for n in 1 2 3; do galera_port "$dir" "$n"; done | paste -sd, ;;
kill-node)
    [ $# -eq 3 ] || usage
    pid=$(cat "$dir/node$3/mysqld.pid")
    kill -KILL "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
    rm -f "$dir/node$3/mysqld.pid"
    ;;
start-node) [ $# -eq 3 ] || usage; start_galera_node "$dir" "$3" ;;
*) usage ;;
esac
