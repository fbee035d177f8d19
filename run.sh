#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests nor the
# benchmarks, which test.sh builds), and starts Renditor with the given
# arguments (no arguments: the window; arguments: a batch run).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/bootstrap.sh"
install_missing
# The program, its translations and the stylesheets beside it: what it needs to run.
BUILD_TARGETS="renditor renditor_stylesheets" configure_and_build
exec "$BUILD_DIR/bin/renditor" "$@"
