#!/usr/bin/env bash
# harlune-check beside the floor of reading the same bytes with cat: one
# Level 2 cell (26 MB), and a folder of 1,000 Level 1 cells (2.9 GB, a
# 25 x 40 degree block, so every cell has neighbours to check seams with)
# with -j 2 beside two cats reading half each. Warm page cache; medians of
# ROUNDS runs (5 unless told), the fastest beside, and the median processor
# time (user and system).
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

# Wall and processor (user + system) seconds of each run of the command,
# one run a line: the machine is shared, so processor time tells more.
times() {
  local i TIMEFORMAT='%R %U %S'
  for ((i = 0; i < rounds; i++)); do
    { time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ printf "%s %.3f\n", $1, $2 + $3 }'
  done
}
# "median wall s (fastest s), CPU median s"
summary() {
  local runs wall cpu
  runs=$(cat)
  wall=$(cut -d' ' -f1 <<< "$runs" | sort -n | paste -sd' ')
  cpu=$(cut -d' ' -f2 <<< "$runs" | sort -n | paste -sd' ')
  awk -v wall="$wall" -v cpu="$cpu" 'BEGIN {
    n = split(wall, w, " "); split(cpu, c, " "); m = int((n + 1) / 2)
    printf "%.3f s (fastest %.3f s), CPU %.3f s", w[m], w[1], c[m] }'
}
two_cats() { cat "${cells[@]:0:half}" > /dev/null & cat "${cells[@]:half}" > /dev/null; wait; }

cat "$work/n45.dt2" "${cells[@]}" > /dev/null  # warm the cache
echo "| what | harlune-check | cat |"
echo "|---|---|---|"
echo "| one Level 2 cell, 26 MB | $(times "$check" "$work/n45.dt2" | summary) | $(times cat "$work/n45.dt2" | summary) |"
echo "| 1,000 Level 1 cells, 2.9 GB, \`-j 2\` | $(times "$check" -j 2 "$work/block" | summary) | $(times two_cats | summary) |"
