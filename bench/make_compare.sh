#!/usr/bin/env bash
# Times harlune-make against GDAL and against the floor of reading and
# writing the bytes: one aligned GeoTIFF, one UTM GeoTIFF, a cell from a tile
# set, 16 tiles with one and two workers, compressed tiles (make_compare.py
# says how); prints the table for docs/benchmarks.md.
# Usage: bench/make_compare.sh [ROUNDS]   (default 5; HARLUNE_BUILD_DIR picks the build)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" gdal-bin python3-gdal python3-numpy time

build=${HARLUNE_BUILD_DIR:-build-compare}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHARLUNE_TESTS=OFF -DHARLUNE_BENCHMARKS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target harlune-make
exec /usr/bin/python3 bench/make_compare.py "$build/make/harlune-make" "${1:-5}"
