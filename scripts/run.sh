#!/usr/bin/env bash
# Builds Harlune and opens its window. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"

build=${HARLUNE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHARLUNE_TESTS=OFF -DHARLUNE_BENCHMARKS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to open the window on; the command line works without one: $build/cli/harlune-convert --help" >&2
  exit 1
fi
echo "A Level 1 cell to try: $PWD/$build/sample/e010/n45.dt1"
exec "$build/app/harlune"
