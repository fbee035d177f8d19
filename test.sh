#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/bootstrap.sh"
install_missing
configure_and_build
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
