#!/usr/bin/env bash
# The Debian package of a build: its contents and control fields, the linters
# when installed, and the unpacked program run as a user would run it, which
# must find its stylesheets beside itself and write only into the user's folders.
#   check_package.sh BUILD_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/program_environment.sh"
build="$(cd "$1" && pwd)"
tmp="$(mktemp -d)"
stub_pid=
cleanup() {
    [ -n "$stub_pid" ] && kill "$stub_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "pacchetto: $*" >&2; exit 1; }

out="$(cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" 2>&1)" || fail "cpack:"$'\n'"$out"
debs=("$tmp"/pkg/renditor_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "nessun .deb o più di uno"
deb="${debs[0]}"

# Exactly these files, owned by root; nothing else (no folder under usr/bin).
expected="./usr/bin/renditor
./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/renditor/librenditor-quotes.so
./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/renditor/librenditor-stylesheets.so
./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/renditor/librenditor-windows.so
./usr/share/applications/io.github.renditor.Renditor.desktop
./usr/share/doc/renditor/changelog.Debian.gz
./usr/share/doc/renditor/copyright
./usr/share/doc/renditor/examples/bonds.txt
./usr/share/doc/renditor/examples/indici.txt
./usr/share/doc/renditor/examples/indicizzati.txt
./usr/share/icons/hicolor/128x128/apps/io.github.renditor.Renditor.png
./usr/share/icons/hicolor/16x16/apps/io.github.renditor.Renditor.png
./usr/share/icons/hicolor/24x24/apps/io.github.renditor.Renditor.png
./usr/share/icons/hicolor/256x256/apps/io.github.renditor.Renditor.png
./usr/share/icons/hicolor/32x32/apps/io.github.renditor.Renditor.png
./usr/share/icons/hicolor/48x48/apps/io.github.renditor.Renditor.png
./usr/share/icons/hicolor/64x64/apps/io.github.renditor.Renditor.png
./usr/share/icons/hicolor/scalable/apps/io.github.renditor.Renditor.svg
./usr/share/man/man1/renditor.1.gz
./usr/share/metainfo/io.github.renditor.Renditor.metainfo.xml
./usr/share/renditor/xslt/CSV.xslt
./usr/share/renditor/xslt/HTML.xslt"
listing="$(dpkg-deb -c "$deb")"
files="$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)"
[ "$files" = "$expected" ] || fail "file inattesi:"$'\n'"$(diff <(echo "$expected") <(echo "$files") || true)"
owners="$(awk '{print $2}' <<<"$listing" | sort -u)"
[ "$owners" = root/root ] || fail "file non di root: $owners"

field() { dpkg-deb -f "$deb" "$1"; }
for f in Section Priority Maintainer Description; do
    [ -n "$(field "$f")" ] || fail "campo $f vuoto"
done
# The home page as the build names it, and no field at all where it names none.
home_page="$(sed -n 's/^RENDITOR_HOME_PAGE:STRING=//p' "$build/CMakeCache.txt")"
[ "$(field Homepage)" = "$home_page" ] || fail "Homepage: '$(field Homepage)' invece di '$home_page'"
for lib in libc6 libqt6core6 libqt6network6 libqt6widgets6 libxml2 libxslt1.1 \
    qt6-qpa-plugins; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$(field Depends)" || fail "Depends senza $lib: $(field Depends)"
done
[ "$(field Recommends)" = "fonts-wine, qt6-wayland" ] || fail "Recommends: $(field Recommends)"

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
for size in 16 24 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/io.github.renditor.Renditor.png"
    kind="$(file -b "$icon")"
    [[ "$kind" == "PNG image data, $size x $size,"* ]] || fail "icona di ${size}x${size}: $kind"
done
program="$root/usr/bin/renditor"
# Read whole before matching: with pipefail, grep -q ending a pipe early fails it.
sections="$(readelf -S "$program")"
dynamic="$(readelf -d "$program")"
symbols="$(readelf -W --dyn-syms "$program")"
! grep -q '\.symtab' <<<"$sections" || fail "programma non ridotto (strip)"
grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "programma senza bindnow"
grep -Eq '__[a-z]+_chk@' <<<"$symbols" || fail "programma senza _FORTIFY_SOURCE"

# The linters, when installed (tools/bootstrap.sh installs them).
if command -v lintian >/dev/null; then
    # lintian warns when run as root; its findings go to standard output.
    lintian --fail-on error "$deb" 2>/dev/null || fail "lintian riporta errori"
else
    echo "lintian non installato: controllo saltato"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/io.github.renditor.Renditor.desktop" \
        || fail "voce di menu non valida"
else
    echo "desktop-file-validate non installato: controllo saltato"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.renditor.Renditor.metainfo.xml" \
        >/dev/null || fail "metadati AppStream non validi"
else
    echo "appstreamcli non installato: controllo saltato"
fi
zcat "$root/usr/share/man/man1/renditor.1.gz" | grep -q '^\.SH "EXIT STATUS"' || fail "manuale incompleto"
metainfo="$(cat "$root/usr/share/metainfo/io.github.renditor.Renditor.metainfo.xml")"
if [ -z "$home_page" ]; then
    ! grep -q '<url\|<screenshot' <<<"$metainfo" || fail "metadati AppStream con indirizzi vuoti"
fi
! grep -q 'example\.org' <<<"$(dpkg-deb -f "$deb")$metainfo$(cat "$root/usr/share/doc/renditor/copyright")" \
    || fail "indirizzi di esempio nel pacchetto"

# What the unpacked tree holds, to show afterwards that no run wrote into it.
snapshot() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
before_root="$(snapshot "$root")"

# A new user, none of the XDG variables set, a bare input name in the current folder.
home="$tmp/home"
work="$tmp/work"
mkdir -p "$home" "$work"
cp "$root/usr/share/doc/renditor/examples/bonds.txt" "$work/"
run() {
    (cd "$work" && program_environment env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
        -u XDG_DATA_DIRS -u XDG_CONFIG_DIRS HOME="$home" "$@")
}

version="$(run "$program" --version)"
upstream="$(field Version)"
[ "$(head -n1 <<<"$version")" = "renditor ${upstream%-*}" ] || fail "--version: $version"
grep -q "installata" <<<"$version" || fail "--version non dice la modalità: $version"
grep -q "$home/.config/renditor/renditor.ini" <<<"$version" || fail "--version: $version"

data="$home/.local/share/renditor/data"
run "$program" bonds.txt HTML || fail "esecuzione HTML non riuscita"
grep -q "11 titoli calcolati" "$data/bonds.txt.html" || fail "manca la pagina in $data"
grep -q "Procedura terminata" "$data/bonds.txt.html.log"

# The user's own stylesheet comes before the shipped one.
mkdir -p "$home/.local/share/renditor/xslt"
cat >"$home/.local/share/renditor/xslt/HTML.xslt" <<'EOF'
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="text"/>
<xsl:template match="/">foglio dell'utente: <xsl:value-of select="count(//bond)"/></xsl:template>
</xsl:stylesheet>
EOF
run "$program" bonds.txt HTML || fail "esecuzione con il foglio dell'utente non riuscita"
grep -q "foglio dell'utente: 11" "$data/bonds.txt.html" || fail "foglio dell'utente non usato"

# The settings file of the user: the quote service's address the batch reads for UPDATE.
# The stub says its address on a pipe once it listens: the read waits for
# that line, and only a stub that never starts reaches the minute's bound.
exec {stub_out}< <(exec "$build/tests/quote_stub")
stub_pid=$!
address=""
read -r -t 60 -u "$stub_out" address || true
[ -n "$address" ] || fail "il servizio di prova non parte"
mkdir -p "$home/.config/renditor"
printf '[QUOTAZIONI]\r\nIndirizzo=%s\r\n' "$address" >"$home/.config/renditor/renditor.ini"
run "$program" bonds.txt XML UPDATE || fail "esecuzione con UPDATE non riuscita"
grep -q "<PrezzoOperazione>123,75</PrezzoOperazione>" "$data/bonds.txt.xml" \
    || fail "impostazioni di ~/.config/renditor non lette"

# XDG_CONFIG_HOME and XDG_DATA_HOME, when set, win over the defaults.
mkdir -p "$tmp/config/renditor"
mv "$home/.config/renditor/renditor.ini" "$tmp/config/renditor/"
mv "$home/.local/share/renditor/xslt" "$tmp/xslt-utente"
mkdir -p "$tmp/data/renditor"
mv "$tmp/xslt-utente" "$tmp/data/renditor/xslt"
rm -rf "$data"
run env XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" "$program" bonds.txt XML UPDATE \
    || fail "esecuzione con le variabili XDG non riuscita"
grep -q "<PrezzoOperazione>123,75</PrezzoOperazione>" "$tmp/data/renditor/data/bonds.txt.xml" \
    || fail "XDG_CONFIG_HOME o XDG_DATA_HOME ignorati"
run env XDG_DATA_HOME="$tmp/data" "$program" bonds.txt HTML || fail "HTML con XDG_DATA_HOME"
grep -q "foglio dell'utente: 11" "$tmp/data/renditor/data/bonds.txt.html" \
    || fail "foglio dell'utente di XDG_DATA_HOME non usato"
[ ! -e "$data" ] || fail "scritto in $data nonostante XDG_DATA_HOME"

[ "$(ls -A "$work")" = bonds.txt ] || fail "scritto nella cartella corrente: $(ls -A "$work")"
[ "$(snapshot "$root")" = "$before_root" ] || fail "scritto sotto la radice del pacchetto"
echo "pacchetto $(basename "$deb"): ok"
