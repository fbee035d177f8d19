#!/usr/bin/env bash
# Throughput and peak memory of a batch run to XML.
#   bench/batch_bench.sh [LINES]   (default 100000)
# Generates LINES made-up valid bonds in a temporary program folder, runs the
# batch on them and prints lines per second and the peak resident set size.
set -euo pipefail

LINES="${1:-100000}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${RENDITOR_BIN:-$ROOT/build/bin/renditor}"
[ -x "$BIN" ] || { echo "Manca $BIN: eseguire prima ./test.sh o ./run.sh" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "Manca /usr/bin/time (pacchetto time)" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$BIN" "$WORK/renditor"

# Coupon rates, frequencies, maturities and prices vary from line to line.
awk -v n="$LINES" 'BEGIN {
    srand(7);
    for (i = 1; i <= n; i++) {
        freq = (i % 3 == 0) ? 1 : ((i % 3 == 1) ? 2 : 4);
        rate = sprintf("%.2f", (i % 17) * 0.35);
        ty = 2000 + i % 20; ry = ty + 1 + i % 29;
        printf "Titolo %d;IT%010d;01/%02d/%d;%.2f;%s;%d;%02d/%02d/%d;%.3f;%d;01/%02d/%d;100\n",
            i, i, 1 + i % 12, ty - 1, 95 + (i % 50) / 10, rate, freq,
            1 + i % 28, 1 + i % 12, ty, 80 + (i % 400) / 10, 1000 * (1 + i % 50),
            1 + i % 12, ry;
    }
}' > "$WORK/bonds.txt"

start=$(date +%s.%N)
LANG=it_IT.UTF-8 /usr/bin/time -v -o "$WORK/time.txt" "$WORK/renditor" "$WORK/bonds.txt" XML 2>/dev/null
end=$(date +%s.%N)

good=$(grep -c ' elaborata correttamente' "$WORK/data/bonds.txt.xml.log" || true)
rss=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$WORK/time.txt")
awk -v n="$LINES" -v good="$good" -v s="$start" -v e="$end" -v rss="$rss" 'BEGIN {
    t = e - s;
    printf "righe: %d (corrette: %d)\ntempo: %.2f s\nrighe al secondo: %.0f\npicco di memoria: %.1f MiB\n",
        n, good, t, n / t, rss / 1024;
}'
