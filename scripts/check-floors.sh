#!/usr/bin/env bash
# Fails when a file under src/ includes from its own floor or a floor above it.
# The floors, lowest first; folders on one floor do not include each other.
#   scripts/check-floors.sh [SRC_DIR]
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

declare -A floor=(
    [db]=1
    [base]=2
    [shop]=3
    [ledger]=4
    [widgets]=5
    [accounts]=6 [master]=6 [modem]=6 [output]=6
    [orders]=7
    [app]=8
)

status=0
while IFS= read -r file; do
    rel=${file#"$src"/}
    folder=${rel%%/*}
    # Files at the top of src/ (the programs' main) sit above every floor.
    [ "$folder" = "$rel" ] && own=99 || own=${floor[$folder]:-}
    if [ -z "$own" ]; then
        echo "$rel: the folder $folder has no floor in scripts/check-floors.sh"
        status=1
        continue
    fi
    while IFS=: read -r line target; do
        [ "$target" = "$folder" ] && continue
        other=${floor[$target]:-}
        if [ -z "$other" ] || [ "$other" -ge "$own" ]; then
            echo "$rel:$line: $folder (floor $own) includes from $target (floor ${other:-none})"
            status=1
        fi
    done < <(grep -nE '^#include "[a-z]+/' "$file" | sed -E 's/^([0-9]+):#include "([a-z]+)\/.*/\1:\2/')
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)

[ $status -eq 0 ] && echo "Floors hold: no include climbs."
exit $status
