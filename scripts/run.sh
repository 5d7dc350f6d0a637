#!/usr/bin/env bash
# Builds Harlune and converts the sample Level 1 cell to Level 2.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"

build=${HARLUNE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHARLUNE_TESTS=OFF -DHARLUNE_BENCHMARKS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)"
"$build/cli/harlune-convert" --force "$build/sample/e010/n45.dt1" "$build/sample/e010/n45.dt2"
