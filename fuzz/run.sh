#!/usr/bin/env bash
# Builds the fuzz targets with clang in fuzz/build and runs each for SECONDS
# (default 60), starting from the seeds in fuzz/seeds, the example bonds and
# the shipped stylesheets.
#   fuzz/run.sh [SECONDS]
# A crash or a broken property stops the target; its input is kept under
# fuzz/build/artifacts/ and the script exits with failure.
set -euo pipefail

SECONDS_EACH="${1:-60}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$ROOT/fuzz/build"
source "$ROOT/tools/bootstrap.sh"
PACKAGES+=(clang-14 libclang-rt-14-dev)
install_missing
configure_and_build -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENDITOR_FUZZ=ON \
    -DRENDITOR_BUILD_TESTS=OFF -DRENDITOR_BUILD_BENCHMARKS=OFF

TARGETS=(batch_line quote_answer settings_file locale_readers stylesheet)
mkdir -p "$BUILD_DIR/artifacts"
status=0
summary=()
for target in "${TARGETS[@]}"; do
    corpus="$BUILD_DIR/corpus/$target"
    mkdir -p "$corpus"
    cp -n "$ROOT/fuzz/seeds/$target/"* "$corpus/" 2>/dev/null || true
    if [ "$target" = batch_line ]; then
        # Every example line, read under the Italian locale (an even first byte).
        n=0
        while IFS= read -r line || [ -n "$line" ]; do
            n=$((n + 1))
            printf '0%s' "$line" > "$corpus/example-$n"
        done < "$ROOT/examples/bonds.txt"
    fi
    if [ "$target" = stylesheet ]; then
        cp "$ROOT/xslt/"*.xslt "$corpus/"
    fi
    log="$BUILD_DIR/$target.log"
    echo "== $target, ${SECONDS_EACH} s"
    if ! "$BUILD_DIR/fuzz/fuzz_$target" "$corpus" -max_total_time="$SECONDS_EACH" \
            -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$target-" \
            -close_fd_mask=3 > "$log" 2>&1; then
        status=1
        echo "   FALLITO: vedere $log"
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    summary+=("$target: $runs esecuzioni")
done
printf '%s\n' "${summary[@]}"
exit $status
