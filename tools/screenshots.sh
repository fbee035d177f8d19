#!/usr/bin/env bash
# Redraws the pictures of docs/ on a virtual X display (package xvfb), in the
# Tahoma of fonts-wine as on a fresh Debian machine after ./run.sh.
#   tools/screenshots.sh [FOLDER]   (docs/ by default)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/tools/bootstrap.sh"
install_missing
configure_and_build -DRENDITOR_BUILD_TESTS=ON # the pictures are drawn by a test program
command -v xvfb-run >/dev/null || { echo "manca xvfb-run (pacchetto xvfb)" >&2; exit 1; }
folder="$(realpath "${1:-$ROOT/docs}")"
LANG=it_IT.UTF-8 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/tests/window_screenshots" "$folder"
