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

for f in bin/renditor bin/xslt/HTML.xslt bin/xslt/CSV.xslt bin/examples/bonds.txt \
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
echo "installazione autonoma in $prefix: ok"
