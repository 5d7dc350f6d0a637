#!/usr/bin/env bash
# harlune-check beside the floor of reading the same bytes with cat: one
# Level 2 cell (26 MB), and a folder of 1,000 Level 1 cells (2.9 GB, a
# 25 x 40 degree block, so every cell has neighbours to check seams with)
# with -j 2 beside two cats reading half each. Warm page cache; medians of
# ROUNDS runs (5 unless told), the fastest beside.
# Usage: bash bench/check_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
sample=$build/cli/harlune-sample
check=$build/cli/harlune-check
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$sample" "$work/n45.dt2" --level 2 --points 3601 --lines 3601 > /dev/null
"$sample" "$work/n00.dt1" --lat 0 --lon 0 --no-void > /dev/null
# One made-up cell placed 1,000 times, its UHL and DSI origins set to each
# place: making each afresh would take minutes.
python3 - "$work" <<'PLACE'
import os, sys
work = sys.argv[1]
cell = bytearray(open(os.path.join(work, "n00.dt1"), "rb").read())
for lon in range(40):
    folder = os.path.join(work, "block", "e%03d" % lon)
    os.makedirs(folder)
    for lat in range(25):
        cell[4:20] = b"%03d0000E%03d0000N" % (lon, lat)
        cell[265:284] = b"%02d0000.0N%03d0000.0E" % (lat, lon)
        open(os.path.join(folder, "n%02d.dt1" % lat), "wb").write(cell)
PLACE
mapfile -t cells < <(find "$work/block" -name '*.dt1' | sort)
half=$((${#cells[@]} / 2))

# Seconds each run of the command takes, one a line.
times() {
  local i start end
  for ((i = 0; i < rounds; i++)); do
    start=$(date +%s.%N)
    "$@" > /dev/null || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc
  done
}
summary() { sort -n | awk '{ t[NR] = $1 } END { printf "%.3f s (fastest %.3f s)", t[int((NR + 1) / 2)], t[1] }'; }
two_cats() { cat "${cells[@]:0:half}" > /dev/null & cat "${cells[@]:half}" > /dev/null; wait; }

cat "$work/n45.dt2" "${cells[@]}" > /dev/null  # warm the cache
echo "| what | harlune-check | cat |"
echo "|---|---|---|"
echo "| one Level 2 cell, 26 MB | $(times "$check" "$work/n45.dt2" | summary) | $(times cat "$work/n45.dt2" | summary) |"
echo "| 1,000 Level 1 cells, 2.9 GB, \`-j 2\` | $(times "$check" -j 2 "$work/block" | summary) | $(times two_cats | summary) |"
