#!/usr/bin/env bash
# Fails when a program file outside src/ledger writes an order table
# (penjualan, transferdeposit, depositagen, notaguard, ringkasan), or when a
# source file takes a server lock by name: only the ledger changes orders, each
# change one transaction guarded by the rows it writes, and a cluster does not
# share such locks between its nodes.
#   scripts/check-ledger.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
self=$(basename "$0")

tables='penjualan|transferdeposit|depositagen|notaguard|ringkasan'
write='(INSERT([[:space:]]+IGNORE)?[[:space:]]+INTO|REPLACE([[:space:]]+INTO)?|UPDATE|DELETE[[:space:]]+FROM)'
status=0

while IFS= read -r hit; do
    echo "$hit: writes an order table outside src/ledger"
    status=1
done < <(grep -rnoiE --include='*.cpp' --include='*.h' "$write[[:space:]]+\`?($tables)\`?([^a-z_]|\$)" \
    "$root/src" "$root/tools" | grep -v "^$root/src/ledger/" || true)

lock='GET''_LOCK'
while IFS= read -r hit; do
    echo "$hit: takes a server lock by name"
    status=1
done < <(grep -rnI --include='*.cpp' --include='*.h' --include='*.sh' --include='*.sql' --include='*.py' \
    --include='CMakeLists.txt' --exclude="$self" --exclude-dir='build*' --exclude-dir=.git "$lock" "$root" || true)

[ $status -eq 0 ] && echo "Only the ledger writes the order tables; no named server lock."
exit $status
