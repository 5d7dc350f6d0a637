#!/usr/bin/env bash
# Times harlune-convert on a zone-I cell and on a batch of 32 with two workers,
# writing new outputs and replacing fresh and flushed ones, against cp (and
# cp + mv) doing the same, one cell against gdalwarp, the other level pairs
# and harlune-info against cat; prints the table for docs/benchmarks.md.
# Usage: bench/compare.sh [ROUNDS]   (default 5; HARLUNE_BUILD_DIR picks the build)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" gdal-bin python3-gdal python3-numpy time

build=${HARLUNE_BUILD_DIR:-build-compare}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHARLUNE_TESTS=OFF -DHARLUNE_BENCHMARKS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target harlune-convert harlune-info
exec /usr/bin/python3 bench/compare.py "$build/cli/harlune-convert" "$build/cli/harlune-info" "${1:-5}"
