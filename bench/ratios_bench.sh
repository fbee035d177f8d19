#!/usr/bin/env bash
# The batch's figures that are ratios, each measured in one run with its two
# commands in turn (A B A B ...), so that a machine whose speed drifts while it
# runs weighs on both alike: the median of the pairs' ratios A/B, with the
# lowest and the highest, and the bound each is held to.
#   bench/ratios_bench.sh
#   PREVIOUS_BIN=DIR/bin/renditor   an earlier build, for the comparisons with it
#                                   (build the commit in a folder of its own)
#   PAIRS=N (default 11)            pairs of runs of each figure, after one of each
#   LINES=N (default 200000)        random purchases (bench/purchases.awk)
#
# 1. LINES purchases to XML with the program folder in memory (tmpfs): -j 1
#    against the default thread count, and the previous build's default
#    against this one's; each run replaces the result of the one before it, as
#    runs do, and once more with no earlier result to replace.
# 2. The same run on disk against dd writing as many bytes and making them
#    durable (conv=fsync).
# 3. Start-up: `renditor --version` and a run of one line to XML against the
#    previous build's (20 runs a sample); the libraries a run to XML loads.
# 4. --portafoglio at the default thread count against the run without it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${RENDITOR_BIN:-$ROOT/build/bin/renditor}"
PREVIOUS_BIN="${PREVIOUS_BIN:-}"
PAIRS="${PAIRS:-11}"
LINES="${LINES:-200000}"
[ -x "$BIN" ] || { echo "Manca $BIN: eseguire prima ./test.sh o ./run.sh" >&2; exit 1; }
[ -z "$PREVIOUS_BIN" ] || [ -x "$PREVIOUS_BIN" ] || { echo "Manca $PREVIOUS_BIN" >&2; exit 1; }
[ -d /dev/shm ] && [ -w /dev/shm ] || { echo "Manca /dev/shm (tmpfs)" >&2; exit 1; }

DISK="$(mktemp -d)"
MEMORY="$(mktemp -d /dev/shm/renditor-bench.XXXXXX)"
trap 'rm -rf "$DISK" "$MEMORY"' EXIT
export LANG=it_IT.UTF-8 TZ=Europe/Rome

# A portable program folder: the program with its stylesheets and, when its
# build has them, its own libraries beside it.
program_folder() {
    local folder="$1" program="$2"
    mkdir -p "$folder"
    cp "$program" "$folder/renditor"
    cp -r "$(dirname "$program")/xslt" "$folder/"
    [ ! -d "$(dirname "$program")/lib" ] || cp -r "$(dirname "$program")/lib" "$folder/"
}
for place in "$DISK" "$MEMORY"; do
    program_folder "$place/questa" "$BIN"
    [ -z "$PREVIOUS_BIN" ] || program_folder "$place/precedente" "$PREVIOUS_BIN"
done
awk -v n="$LINES" -f "$ROOT/bench/purchases.awk" >"$MEMORY/acquisti.txt"
cp "$MEMORY/acquisti.txt" "$DISK/acquisti.txt"
head -n 1 "$MEMORY/acquisti.txt" >"$MEMORY/una.txt"

# seconds FUNCTION [REPEAT]: the wall time of REPEAT runs of FUNCTION (default 1)
seconds() {
    local start end i
    start=$EPOCHREALTIME
    for ((i = 0; i < ${2:-1}; i++)); do "$1" >/dev/null 2>&1 || true; done
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }'
}

# paired LABEL A B BOUND [REPEAT [PREPARE]]: PAIRS pairs of timed runs of the
# functions A and B in turn, after one untimed run of each; PREPARE, a
# function, runs untimed before each. Prints LABEL, the medians of A and B,
# the median, lowest and highest of A/B and the bound ("<= 1.2", ">= 6").
paired() {
    local label="$1" a="$2" b="$3" bound="$4" repeat="${5:-1}" prepare="${6:-true}" i ta tb
    "$prepare"; "$a" >/dev/null 2>&1 || true
    "$prepare"; "$b" >/dev/null 2>&1 || true
    local rows=""
    for ((i = 0; i < PAIRS; i++)); do
        "$prepare"; ta=$(seconds "$a" "$repeat")
        "$prepare"; tb=$(seconds "$b" "$repeat")
        rows+="$ta $tb"$'\n'
    done
    awk -v label="$label" -v bound="$bound" -v repeat="$repeat" '
        NF == 2 { a[NR] = $1 / repeat; b[NR] = $2 / repeat; r[NR] = $1 / $2; n = NR }
        function median(v,   i, j, t, c) {
            for (i = 1; i <= n; i++) c[i] = v[i];
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (c[j] < c[i]) { t = c[i]; c[i] = c[j]; c[j] = t }
            lowest = c[1]; highest = c[n];
            return c[int((n + 1) / 2)] }
        END {
            ma = median(a); mb = median(b); mr = median(r);
            printf "  %-58s %8.4f s / %8.4f s = %6.3f (da %.3f a %.3f; obiettivo %s)\n",
                label, ma, mb, mr, lowest, highest, bound }' <<<"$rows"
}

# The runs, each from the folder of its program.
this_one_core() { "$MEMORY/questa/renditor" -q -j 1 acquisti.txt XML; }
this_default() { "$MEMORY/questa/renditor" -q acquisti.txt XML; }
previous_default() { "$MEMORY/precedente/renditor" -q acquisti.txt XML; }
this_portfolio() { "$MEMORY/questa/renditor" -q --portafoglio acquisti.txt XML; }
this_on_disk() { "$DISK/questa/renditor" -q acquisti.txt XML; }
this_version() { "$MEMORY/questa/renditor" --version; }
previous_version() { "$MEMORY/precedente/renditor" --version; }
this_one_line() { "$MEMORY/questa/renditor" -q una.txt XML; }
previous_one_line() { "$MEMORY/precedente/renditor" -q una.txt XML; }
no_earlier_result() { rm -f "$MEMORY"/*/data/acquisti.txt.xml; }
for folder in "$MEMORY"/*/; do cp "$MEMORY/acquisti.txt" "$MEMORY/una.txt" "$folder"; done
cp "$DISK/acquisti.txt" "$DISK/questa/"

cores=$(nproc)
echo "== $LINES acquisti in XML, cartella del programma in memoria (tmpfs), $cores core; $PAIRS coppie"
paired "-j 1 / numero di thread predefinito" this_one_core this_default ">= 6"
paired "-j 1 / predefinito, senza un risultato precedente" this_one_core this_default ">= 6" 1 \
    no_earlier_result
if [ -n "$PREVIOUS_BIN" ]; then
    paired "build precedente / questa, predefinito" previous_default this_default ">= 1.3"
    paired "build precedente / questa, senza un risultato precedente" previous_default \
        this_default ">= 1.3" 1 no_earlier_result
fi
paired "--portafoglio / senza, predefinito" this_portfolio this_default "<= 1.08"

# What the machine itself allows: the kernel takes a file's lock for each
# write, so that writes to one file never overlap, from any number of
# threads; and a result that replaces an earlier one frees the earlier one's
# memory in the rename. dd writing the same bytes into memory, and replacing a
# file as large, are the floor under the default run.
this_default >/dev/null 2>&1
bytes_in_memory=$(stat -c %s "$MEMORY/questa/data/acquisti.txt.xml")
memory_alone() {
    dd if=/dev/zero of="$MEMORY/solo" bs=256K count=$((bytes_in_memory / 262144)) status=none
}
replace_alone() { mv "$MEMORY/solo" "$MEMORY/solo-prima"; }
echo "  il limite della macchina (dd delle stesse byte in memoria, bs=256K; poi la sostituzione):"
paired "predefinito / dd in memoria, senza un risultato precedente" this_default memory_alone \
    "(limite)" 1 no_earlier_result
before_replace() { memory_alone; [ -e "$MEMORY/solo-prima" ] || cp "$MEMORY/solo" "$MEMORY/solo-prima"; }
paired "predefinito / mv su un file di $((bytes_in_memory / 1000000)) MB" this_default replace_alone \
    "(limite)" 1 before_replace
rm -f "$MEMORY/solo" "$MEMORY/solo-prima"

echo "== Su disco ($(df --output=source "$DISK" | tail -n 1))"
this_on_disk >/dev/null 2>&1
bytes=$(stat -c %s "$DISK/questa/data/acquisti.txt.xml")
disk_alone() {
    rm -f "$DISK/disco"
    head -c "$bytes" /dev/zero | dd of="$DISK/disco" bs=1M iflag=fullblock conv=fsync status=none
}
paired "esecuzione / dd conv=fsync di $((bytes / 1000000)) MB" this_on_disk disk_alone "<= 1.2"
rm -f "$DISK/disco"

echo "== Avvio (20 esecuzioni per campione)"
if [ -n "$PREVIOUS_BIN" ]; then
    paired "renditor --version, questa / precedente" this_version previous_version "<= 0.6" 20
    paired "una riga in XML, questa / precedente" this_one_line previous_one_line "<= 0.6" 20
fi
loaded() {
    (cd "$MEMORY/$1" && LD_DEBUG=files ./renditor -q una.txt XML 2>&1 >/dev/null |
        grep -c 'generating link map')
}
echo "  librerie caricate da una riga in XML (LD_DEBUG=files, oltre al caricatore dinamico):" \
    "$(loaded questa)$([ -z "$PREVIOUS_BIN" ] || echo ", la build precedente $(loaded precedente)")" \
    "(obiettivo <= 20)"
