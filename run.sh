#!/usr/bin/env bash
# Installs what is missing, builds, and starts Renditor with the given arguments
# (no arguments: the window; arguments: a batch run).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/bootstrap.sh"
install_missing
configure_and_build
exec "$BUILD_DIR/bin/renditor" "$@"
