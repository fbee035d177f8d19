#!/usr/bin/env bash
# A portable Renditor works on its own: run from its folder it finds its
# stylesheets and writes its data beside itself.
#   check_install.sh BUILD_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_environment.sh"
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" --component portable >/dev/null

libraries="bin/lib/renditor"
for f in bin/renditor bin/xslt/HTML.xslt bin/xslt/CSV.xslt bin/examples/bonds.txt \
         "$libraries/librenditor-windows.so" "$libraries/librenditor-stylesheets.so" \
         "$libraries/librenditor-quotes.so" \
         share/applications/renditor.desktop share/icons/hicolor/scalable/apps/renditor.svg; do
    [ -e "$prefix/$f" ] || { echo "manca $f" >&2; exit 1; }
done
grep -qx "Exec=$prefix/bin/renditor" "$prefix/share/applications/renditor.desktop" \
    || { echo "Exec errato nel file .desktop" >&2; exit 1; }

# From elsewhere, with the input named by path: everything lands beside the program.
cd /
program_environment "$prefix/bin/renditor" "$prefix/bin/examples/bonds.txt" HTML
[ -s "$prefix/bin/data/bonds.txt.html" ] || { echo "manca la pagina" >&2; exit 1; }
grep -q "Procedura terminata" "$prefix/bin/data/bonds.txt.html.log"
grep -q "11 titoli calcolati" "$prefix/bin/data/bonds.txt.html"
# A name without a path is a file in the program's folder.
cp "$prefix/bin/examples/bonds.txt" "$prefix/bin/titoli.txt"
program_environment "$prefix/bin/renditor" titoli.txt CSV
[ -s "$prefix/bin/data/titoli.txt.csv" ] || { echo "manca il CSV" >&2; exit 1; }

# The program's own libraries, missing or broken: the window says so in
# Italian and ends with status 1, never a crash; a batch run to XML needs none,
# and one that needs the stylesheets' or the quotes' says so.
windows="$prefix/$libraries/librenditor-windows.so"
stylesheets="$prefix/$libraries/librenditor-stylesheets.so"
quotes="$prefix/$libraries/librenditor-quotes.so"
# A library cut where the page of its last loaded segment begins: its headers
# whole, the loader would map it and touch a page the file lacks.
cut_inside_segments() {
    local offset
    offset=$(readelf -lW "$1" | awk '$1 == "LOAD" { o = $2 } END { print o }')
    head -c $((offset & ~0xfff)) "$1"
}
for library in "$windows" "$stylesheets" "$quotes"; do mv "$library" "$library.via"; done
for damage in missing broken cut; do
    if [ "$damage" = broken ]; then
        head -c 100 "$windows.via" >"$windows"
        printf 'non una libreria' >"$stylesheets"
        : >"$quotes"
    elif [ "$damage" = cut ]; then
        for library in "$windows" "$stylesheets" "$quotes"; do
            cut_inside_segments "$library.via" >"$library"
        done
    fi
    status=0
    said="$(program_environment env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/renditor" 2>&1)" \
        || status=$?
    [ "$status" -eq 1 ] || { echo "finestra senza libreria ($damage): stato $status" >&2; exit 1; }
    grep -q "la finestra non si apre: libreria del programma" <<<"$said" \
        || { echo "finestra senza libreria ($damage): $said" >&2; exit 1; }
    program_environment "$prefix/bin/renditor" -q titoli.txt XML >/dev/null \
        || { echo "XML senza le librerie ($damage) non riuscito" >&2; exit 1; }
    status=0
    said="$(program_environment "$prefix/bin/renditor" -q titoli.txt HTML 2>&1)" || status=$?
    [ "$status" -eq 1 ] && grep -q "conversione nel formato HTML non riuscita: libreria" <<<"$said" \
        || { echo "HTML senza libreria ($damage): stato $status: $said" >&2; exit 1; }
    status=0
    said="$(program_environment "$prefix/bin/renditor" -q titoli.txt XML UPDATE 2>&1)" || status=$?
    [ "$status" -eq 1 ] && grep -q "impossibile cercare le quotazioni: libreria" <<<"$said" \
        || { echo "UPDATE senza libreria ($damage): stato $status: $said" >&2; exit 1; }
    leftovers=$(find "$prefix/bin/data" -name 'titoli.txt.*.*' ! -name '*.log')
    [ -z "$leftovers" ] || { echo "file temporanei rimasti ($damage): $leftovers" >&2; exit 1; }
done
echo "installazione autonoma in $prefix: ok"
