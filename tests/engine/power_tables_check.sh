#!/usr/bin/env bash
# The table of the four-lane exp in FourLaneExp.h is what tools/power_tables.py
# works out from its definition: a hand edit of either shows here.
#   power_tables_check.sh SOURCE_DIR
# Exit status 77 (skipped) without python3.
set -euo pipefail
root="$1"
if ! command -v python3 >/dev/null 2>&1; then
    echo "python3 non installato: la tabella non è confrontata (pacchetto python3)"
    exit 77
fi
generated=$(python3 "$root/tools/power_tables.py")
held=$(sed -n '/Table\[256\] = {/,/^};/p' "$root/src/engine/numerics/FourLaneExp.h" | sed '1d;$d')
rows=$(printf '%s\n' "$held" | grep -c '^    0x' || true)
if [ "$rows" -ne 64 ]; then
    echo "FourLaneExp.h: attese 64 righe della tabella, trovate $rows"
    exit 1
fi
if [ "$generated" != "$held" ]; then
    echo "la tabella di FourLaneExp.h non è quella di tools/power_tables.py:"
    diff <(printf '%s\n' "$held") <(printf '%s\n' "$generated") || true
    exit 1
fi
echo "tabella identica: 128 voci"
