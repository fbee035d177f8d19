#!/usr/bin/env bash
# Shared by run.sh and test.sh: install what is missing, then configure and build.
# Quiet when everything is already there.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# Every Debian package the program, its tests and its benchmarks need.
PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev
    # Qt's translation tools: lupdate and lrelease build the windows' English.
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libxml2-dev libxslt1-dev
    libgtest-dev libbenchmark-dev
    fonts-dejavu-core
    # The free Tahoma the windows are laid out for, and the reader of the SVG icon.
    fonts-wine libqt6svg6
    time xsltproc
    # Debian's build flags, and the package's dependencies worked out by CPack.
    dpkg-dev file
)

# Only for the package test in test.sh: the linters it runs on the .deb. When
# they cannot be installed, the test skips just their steps and says so.
PACKAGE_LINTERS=(lintian desktop-file-utils appstream)

missing_packages() {
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            printf '%s\n' "$p"
        fi
    done
}

install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installo i pacchetti mancanti: ${missing[*]}" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

install_missing() {
    install_packages "${PACKAGES[@]}"
}

# The locales the tests run under, where the machine can have them: it_IT for
# the C library's decimal comma, as Qt sets it from an Italian environment;
# the others for the locale services under a point, a comma and the native
# digits and separators of Arabic, Bengali and Persian. Debian's images often
# have none but C; a test skips a locale that cannot be generated.
TEST_LOCALES=(it_IT en_US de_DE ar_EG bn_BD fa_IR)

install_test_locale() {
    local name missing=()
    for name in "${TEST_LOCALES[@]}"; do
        locale -a 2>/dev/null | grep -qix "$name\.utf-\?8" || missing+=("$name")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    install_packages locales >/dev/null 2>&1 || true
    for name in "${missing[@]}"; do
        "${sudo[@]}" localedef -i "$name" -c -f UTF-8 "$name.UTF-8" >/dev/null 2>&1 ||
            echo "Impossibile generare la lingua $name.UTF-8: i test che la usano saltano" >&2
    done
}

install_linters() {
    install_packages "${PACKAGE_LINTERS[@]}" ||
        echo "Impossibile installare ${PACKAGE_LINTERS[*]}: il test del pacchetto salta i loro controlli" >&2
}

# configure_and_build [CMAKE_OPTION ...]: the options go to the first configure
# of $BUILD_DIR and, given again later, to its cache, so that test.sh's tests
# are on even in a folder configured without them. The compilers are chosen
# once: naming them again would start the cache afresh. BUILD_TARGETS, a list
# separated by blanks, builds just those targets (and what they need) instead
# of everything the configuration holds.
configure_and_build() {
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    else
        local option again=()
        for option in "$@"; do
            case "$option" in
            -DCMAKE_C_COMPILER=* | -DCMAKE_CXX_COMPILER=*) ;;
            *) again+=("$option") ;;
            esac
        done
        [ ${#again[@]} -eq 0 ] || cmake -S "$ROOT" -B "$BUILD_DIR" "${again[@]}" >/dev/null
    fi
    local targets=()
    [ -z "${BUILD_TARGETS:-}" ] || read -ra targets <<<"--target $BUILD_TARGETS"
    # The compiler's output is shown only when the build fails.
    local out
    if ! out=$(cmake --build "$BUILD_DIR" "${targets[@]}" 2>&1); then
        printf '%s\n' "$out" >&2
        return 1
    fi
}
