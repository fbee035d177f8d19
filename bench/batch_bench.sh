#!/usr/bin/env bash
# Throughput and peak memory of batch runs, and the stylesheet step next to xsltproc.
#   bench/batch_bench.sh [LINES ...]   (default 20000 100000 200000)
#   RUNS=N (default 3): runs of each command; the median time and the median peak are shown.
# For each size it generates LINES made-up valid bonds in a temporary program
# folder and prints: lines per second of the run to XML; the conversion time of
# the HTML and the CSV run (the run's time less the XML run's) next to xsltproc
# on the XML run's result with the same stylesheet, and their ratio; the peak
# resident set size of each run next to xsltproc's, and their ratio; whether
# each result is byte for byte xsltproc's (the run's final CR LF aside). Then,
# at 20,000 and 200,000 random purchases: lines per second with -j 1, -j 8 and
# every core (and how many times -j 1 each is), against the engine alone on
# the same bonds and the disk alone storing as many bytes as the result.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${RENDITOR_BIN:-$ROOT/build/bin/renditor}"
RUNS="${RUNS:-3}"
[ $# -gt 0 ] || set -- 20000 100000 200000
[ -x "$BIN" ] || { echo "Manca $BIN: eseguire prima ./test.sh o ./run.sh" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "Manca /usr/bin/time (pacchetto time)" >&2; exit 1; }
command -v xsltproc >/dev/null || { echo "Manca xsltproc (pacchetto xsltproc)" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$BIN" "$WORK/renditor"
cp -r "$ROOT/xslt" "$WORK/xslt"
# The program's own libraries, where a portable program looks for them.
cp -r "$(dirname "$BIN")/lib" "$WORK/lib"

generate() {
    # Coupon rates, frequencies, maturities and prices vary from line to line.
    awk -v n="$1" 'BEGIN {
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
}

# measure NAME COMMAND...: RUNS runs; appends "seconds kib" per run to $WORK/NAME.runs.
measure() {
    local name="$1"
    shift
    : > "$WORK/$name.runs"
    for ((r = 0; r < RUNS; r++)); do
        LANG=it_IT.UTF-8 /usr/bin/time -f '%e %M' -o "$WORK/time.txt" "$@" >/dev/null 2>&1
        cat "$WORK/time.txt" >> "$WORK/$name.runs"
    done
}

# median NAME COLUMN
median() {
    sort -n -k"$2" "$WORK/$1.runs" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

same() { # our result less its final CR LF, against xsltproc's
    if cmp -s <(head -c -2 "$1") "$2"; then echo "identico"; else echo "DIVERSO"; fi
}

for LINES in "$@"; do
    generate "$LINES"
    rm -rf "$WORK/data"
    measure xml "$WORK/renditor" "$WORK/bonds.txt" XML
    good=$(grep -c ' elaborata correttamente' "$WORK/data/bonds.txt.xml.log" || true)
    cp "$WORK/data/bonds.txt.xml" "$WORK/bonds.xml"
    printf '== %d righe (corrette: %d), mediana di %d esecuzioni\n' "$LINES" "$good" "$RUNS"
    awk -v n="$LINES" -v t="$(median xml 1)" -v m="$(median xml 2)" 'BEGIN {
        printf "XML:  %.2f s, %.0f righe al secondo, picco %.0f MiB\n", t, n / t, m / 1024 }'
    for FORMAT in HTML CSV; do
        lower=$(echo "$FORMAT" | tr 'A-Z' 'a-z')
        measure "$lower" "$WORK/renditor" "$WORK/bonds.txt" "$FORMAT"
        # The separator the batch passes, so that both read the same parameters.
        measure "x$lower" xsltproc --stringparam separatore-decimale , -o "$WORK/xsltproc.$lower" \
            "$WORK/xslt/$FORMAT.xslt" "$WORK/bonds.xml"
        verdict=$(same "$WORK/data/bonds.txt.$lower" "$WORK/xsltproc.$lower")
        awk -v f="$FORMAT" -v run="$(median "$lower" 1)" -v xml="$(median xml 1)" \
            -v xp="$(median "x$lower" 1)" -v m="$(median "$lower" 2)" -v xm="$(median "x$lower" 2)" \
            -v v="$verdict" 'BEGIN {
            c = run - xml;
            printf "%-4s  conversione %.2f s (esecuzione %.2f s), xsltproc %.2f s: %.2fx; ", f, c, run, xp, c / xp;
            printf "picco %.0f MiB, xsltproc %.0f MiB: %.2fx; risultato %s\n", m / 1024, xm / 1024, m / xm, v }'
    done
done
# ---------------------------------------------------------------------------
# Throughput on one thread, on eight and on every core, at 20,000 and 200,000 random
# purchases (1-45-year maturities, every frequency), against the engine alone
# on the same bonds (bench/engine_lines, built with the benchmarks).
ENGINE="${RENDITOR_ENGINE_BENCH:-$ROOT/build/bench/engine_lines}"

purchases() {
    awk -v n="$1" -f "$ROOT/bench/purchases.awk"
}

# One run of the program in $PROGRAM (default $WORK) on FILE of its folder:
# "seconds peak-KiB"
timed_run() {
    local file="$1"; shift
    local s e
    s=$(date +%s.%N)
    LANG=it_IT.UTF-8 /usr/bin/time -f '%M' -o "$WORK/rss.txt" "${PROGRAM:-$WORK}/renditor" "$@" "$file" XML >/dev/null 2>&1
    e=$(date +%s.%N)
    echo "$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }') $(tail -n 1 "$WORK/rss.txt")"
}

echo
echo "Righe al secondo (al meglio di 3 prove), memoria di picco e motore da solo:"
for n in 20000 200000; do
    purchases "$n" > "$WORK/acquisti-$n.txt"
    for jobs in 1 8 default; do
        args=()
        [ "$jobs" = default ] || args=(-j "$jobs")
        best=""; rss=0
        for try in 1 2 3; do
            read -r t m < <(timed_run "acquisti-$n.txt" "${args[@]}")
            if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
            [ "$m" -gt "$rss" ] && rss=$m
        done
        [ "$jobs" = 1 ] && one=$best
        awk -v n="$n" -v j="$jobs" -v t="$best" -v rss="$rss" -v one="$one" 'BEGIN {
            printf "  %6d righe, -j %-7s %8.0f righe/s  (%.3f s, picco %.1f MiB", n, j, n / t, t, rss / 1024;
            if (j != 1) printf "; %.2f volte -j 1", one / t;
            printf ")\n" }'
    done
    if [ -x "$ENGINE" ]; then
        engine=$(for try in 1 2 3; do "$ENGINE" "$WORK/acquisti-$n.txt"; done |
            awk '/^secondi:/ { if (best == "" || $2 < best) best = $2 } END { print best }')
        awk -v n="$n" -v t="$engine" -v one="$one" 'BEGIN {
            printf "  %6d righe, motore da solo %8.0f titoli/s  (%.3f s; -j 1 ne impiega %.2f volte tanto)\n",
                n, n / t, t, one / t }'
    fi
    # What no thread count shortens: the disk's own time to store as many
    # bytes as the result, each run's floor.
    bytes=$(stat -c %s "$WORK/data/acquisti-$n.txt.xml")
    disk=""
    for try in 1 2 3; do
        rm -f "$WORK/disco"
        s=$(date +%s.%N)
        head -c "$bytes" /dev/zero | dd of="$WORK/disco" bs=1M iflag=fullblock conv=fsync status=none
        e=$(date +%s.%N)
        t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }')
        if [ -z "$disk" ] || awk -v a="$t" -v b="$disk" 'BEGIN { exit !(a < b) }'; then disk=$t; fi
    done
    rm -f "$WORK/disco"
    awk -v n="$n" -v b="$bytes" -v t="$disk" 'BEGIN {
        printf "  %6d righe, il solo disco: %.0f MB scritti e resi durevoli in %.3f s\n", n, b / 1e6, t }'
done

# The same runs with the program folder in memory (tmpfs), where storing the
# result costs next to nothing: how the line work itself scales with threads.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    PROGRAM="$(mktemp -d /dev/shm/renditor-bench.XXXXXX)"
    trap 'rm -rf "$WORK" "$PROGRAM"' EXIT
    cp "$WORK/renditor" "$PROGRAM/"
    cp -r "$WORK/xslt" "$WORK/lib" "$PROGRAM/"
    echo "Le stesse esecuzioni con la cartella del programma in memoria (tmpfs), senza il disco:"
    for n in 20000 200000; do
        cp "$WORK/acquisti-$n.txt" "$PROGRAM/"
        for jobs in 1 8; do
            best=""
            for try in 1 2 3; do
                read -r t m < <(timed_run "acquisti-$n.txt" -j "$jobs")
                if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
            done
            [ "$jobs" = 1 ] && one=$best
            awk -v n="$n" -v j="$jobs" -v t="$best" -v one="$one" 'BEGIN {
                printf "  %6d righe, -j %-7s %8.0f righe/s  (%.3f s", n, j, n / t, t;
                if (j != 1) printf "; %.2f volte -j 1", one / t;
                printf ")\n" }'
        done
        rm -rf "$PROGRAM/data" "$PROGRAM/acquisti-$n.txt"
    done
fi

# What --portafoglio costs: the same 200,000 random purchases to XML with and
# without it, on one thread (processor time, best of 7) and on eight (elapsed
# time, best of 7), the program folder in memory when there is one.
echo "Il costo di --portafoglio su 200000 acquisti (al meglio di 7 prove):"
PROGRAM="${PROGRAM:-$WORK}"
[ -f "$PROGRAM/acquisti-200000.txt" ] || purchases 200000 > "$PROGRAM/acquisti-200000.txt"
for jobs in 1 8; do
    for option in "" --portafoglio; do
        best=""
        for try in 1 2 3 4 5 6 7; do
            LANG=it_IT.UTF-8 /usr/bin/time -f '%e %U %S' -o "$WORK/cpu.txt" \
                "$PROGRAM/renditor" -q -j "$jobs" $option "$PROGRAM/acquisti-200000.txt" XML >/dev/null 2>&1
            t=$(awk -v j="$jobs" '{ print (j == 1 ? $2 + $3 : $1) }' "$WORK/cpu.txt")
            if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
        done
        [ -z "$option" ] && plain=$best
        awk -v j="$jobs" -v o="${option:-senza}" -v t="$best" -v p="$plain" 'BEGIN {
            printf "  -j %s, %-13s %.3f s%s", j, o, t, (j == 1 ? " di processore" : "");
            if (o != "senza") printf " (%+.1f %%)", (t / p - 1) * 100;
            printf "\n" }'
    done
done
