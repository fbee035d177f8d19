#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once in the
# Release build, followed by the test of its Debian package, once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/bootstrap.sh"
install_missing
install_test_locale
configure_and_build
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
install_linters
"$ROOT/tests/package/check_package.sh" "$BUILD_DIR"

BUILD_DIR="$ROOT/build-asan" configure_and_build \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENDITOR_SANITIZE=ON -DRENDITOR_BUILD_BENCHMARKS=OFF
echo "Di nuovo, con AddressSanitizer e UndefinedBehaviorSanitizer:"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$ROOT/build-asan" --output-on-failure -j "$(nproc)" "$@"
