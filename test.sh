#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite in three
# stages, in this order: the Release build's suite, the test of its Debian
# package, the suite once more under AddressSanitizer and
# UndefinedBehaviorSanitizer. Each suite runs the engine's tests twice: on the
# fast paths, and on the reference ones (the ".reference" tests): the C
# library's powers (RENDITOR_POWERS=library) and the scalar day totals
# (RENDITOR_DAY_TOTALS=scalar). The tests and benchmarks are asked for, so
# that a missing package stops here instead of leaving them out. The first
# stage that fails ends the run and is named on the last line.
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/tools/bootstrap.sh"

stage="preparazione"
trap 'echo "test.sh: fase non superata: $stage" >&2' ERR

install_missing
install_test_locale
configure_and_build -DRENDITOR_BUILD_TESTS=ON -DRENDITOR_BUILD_BENCHMARKS=ON

stage="suite della build Release"
echo "Suite della build Release:"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"

stage="test del pacchetto Debian"
install_linters
"$ROOT/tests/package/check_package.sh" "$BUILD_DIR"

stage="suite con AddressSanitizer e UndefinedBehaviorSanitizer"
BUILD_DIR="$ROOT/build-asan" configure_and_build \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENDITOR_SANITIZE=ON -DRENDITOR_BUILD_TESTS=ON \
    -DRENDITOR_BUILD_BENCHMARKS=OFF
echo "Di nuovo, con AddressSanitizer e UndefinedBehaviorSanitizer:"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$ROOT/build-asan" --output-on-failure -j "$(nproc)" "$@"
