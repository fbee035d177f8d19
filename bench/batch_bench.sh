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
mkdir -p "$WORK/xslt" # beside the program: the portable layout, data/ in $WORK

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

# ---------------------------------------------------------------------------
# Throughput on one thread and on every core, at 20,000 and 200,000 random
# purchases (1-45-year maturities, every frequency), against the engine alone
# on the same bonds (bench/engine_lines, built with the benchmarks).
ENGINE="${RENDITOR_ENGINE_BENCH:-$ROOT/build/bench/engine_lines}"

purchases() {
    awk -v n="$1" 'BEGIN {
        srand(17);
        for (i = 1; i <= n; i++) {
            f = int(rand() * 3); freq = f == 0 ? 1 : (f == 1 ? 2 : 4);
            ty = 2000 + int(rand() * 25); ry = ty + 1 + int(rand() * 45);
            printf "Titolo %d;IT%010d;%02d/%02d/%d;%.2f;%.2f;%d;%02d/%02d/%d;%.3f;%d;%02d/%02d/%d;100\n",
                i, i, 1 + int(rand() * 28), 1 + int(rand() * 12), ty - 1 - int(rand() * 5),
                90 + rand() * 10, rand() * 8, freq,
                1 + int(rand() * 28), 1 + int(rand() * 12), ty, 80 + rand() * 40,
                1000 * (1 + int(rand() * 100)), 1 + int(rand() * 28), 1 + int(rand() * 12), ry;
        }
    }'
}

# One run: "seconds peak-KiB"
timed_run() {
    local file="$1"; shift
    local s e
    s=$(date +%s.%N)
    LANG=it_IT.UTF-8 /usr/bin/time -f '%M' -o "$WORK/rss.txt" "$WORK/renditor" "$@" "$file" XML 2>/dev/null
    e=$(date +%s.%N)
    echo "$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }') $(tail -n 1 "$WORK/rss.txt")"
}

echo
echo "Righe al secondo (al meglio di 3 prove), memoria di picco e motore da solo:"
for n in 20000 200000; do
    purchases "$n" > "$WORK/acquisti-$n.txt"
    for jobs in 1 default; do
        args=()
        [ "$jobs" = default ] || args=(-j "$jobs")
        best=""; rss=0
        for try in 1 2 3; do
            read -r t m < <(timed_run "acquisti-$n.txt" "${args[@]}")
            if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
            [ "$m" -gt "$rss" ] && rss=$m
        done
        awk -v n="$n" -v j="$jobs" -v t="$best" -v rss="$rss" 'BEGIN {
            printf "  %6d righe, -j %-7s %8.0f righe/s  (%.3f s, picco %.1f MiB)\n", n, j, n / t, t, rss / 1024 }'
        [ "$jobs" = 1 ] && one=$best
    done
    if [ -x "$ENGINE" ]; then
        engine=$("$ENGINE" "$WORK/acquisti-$n.txt" | awk '/^secondi:/ { print $2 }')
        awk -v n="$n" -v t="$engine" -v one="$one" 'BEGIN {
            printf "  %6d righe, motore da solo %8.0f titoli/s  (%.3f s; -j 1 ne impiega %.2f volte tanto)\n",
                n, n / t, t, one / t }'
    fi
done
