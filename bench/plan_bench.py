#!/usr/bin/python3
"""harlune-make's plan at scale: planning 10,000 small GeoTIFFs, and a
--from-plan shard's start-up with 10 and with 10,000 sources in its plan
(beside a plan-less shard, which opens every source). Prints a Markdown table.

Usage: plan_bench.py HARLUNE_MAKE [FOLDER] [ROUNDS]
The sources are made once in FOLDER (default /tmp/harlune-plan-bench) and kept.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

import numpy as np
from osgeo import gdal, osr

MAKE = sys.argv[1]
FOLDER = sys.argv[2] if len(sys.argv) > 2 else "/tmp/harlune-plan-bench"
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
SOURCES = 10000
OPTIONS = ["--level", "0", "--compilation-date", "2601"]


def sources():
    """10,000 GeoTIFFs of 11 x 11 pixels, each alone in its own cell."""
    tiles = os.path.join(FOLDER, "tiles")
    names = [os.path.join(tiles, "t%05d.tif" % i) for i in range(SOURCES)]
    if all(os.path.exists(n) for n in names[-3:]):
        return names
    os.makedirs(tiles, exist_ok=True)
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    wkt = srs.ExportToWkt()
    heights = (np.arange(121, dtype=np.float32).reshape(11, 11) % 50) + 100
    driver = gdal.GetDriverByName("GTiff")
    for i, name in enumerate(names):
        west, south = -50 + i % 100, -50 + i // 100
        ds = driver.Create(name, 11, 11, 1, gdal.GDT_Float32)
        ds.SetGeoTransform((west + 0.45, 0.01, 0, south + 0.55, 0, -0.01))
        ds.SetProjection(wkt)
        ds.GetRasterBand(1).WriteArray(heights)
        ds = None
    return names


def timed(args):
    start = time.perf_counter()
    result = subprocess.run([MAKE, *args], capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(args[:6]), result.stderr[-2000:]))
    return elapsed


def median(args, prepare=lambda: None, rounds=ROUNDS):
    times = []
    for _ in range(rounds):
        prepare()
        times.append(timed(args))
    return statistics.median(times), min(times)


def main():
    names = sources()
    rows = []
    plans = {}
    for count in (10, SOURCES):
        plan = os.path.join(FOLDER, "plan-%d.jsonl" % count)
        plans[count] = plan
        rounds = ROUNDS if count == 10 else max(1, ROUNDS // 2)
        med, best = median(["--plan", plan, "--force", *OPTIONS, *names[:count]], rounds=rounds)
        rows.append(("planning %d sources" % count, med, best))
    out = os.path.join(FOLDER, "out")
    for count in (10, SOURCES):
        med, best = median(["--from-plan", plans[count], "--shard", "0/%d" % count, "--list-cells"])
        rows.append(("`--from-plan --list-cells`, shard 0/%d of a plan of %d sources" % (count, count), med, best))
    for count in (10, SOURCES):
        med, best = median(["--from-plan", plans[count], "--shard", "3/%d" % count, "-o", out, "-q", "-j", "1"],
                           prepare=lambda: shutil.rmtree(out, ignore_errors=True))
        rows.append(("`--from-plan` shard 3/%d making its one cell, plan of %d sources" % (count, count), med, best))
    med, best = median(["--list-cells", "--shard", "0/%d" % SOURCES, *OPTIONS, *names], rounds=max(1, ROUNDS // 2))
    rows.append(("plan-less `--shard 0/%d --list-cells` over %d sources" % (SOURCES, SOURCES), med, best))
    print("| case | median | fastest |")
    print("|---|---|---|")
    for name, med, best in rows:
        print("| %s | %.3f s | %.3f s |" % (name, med, best))
    print("\nplan of %d sources: %d bytes" % (SOURCES, os.path.getsize(plans[SOURCES])))


if __name__ == "__main__":
    main()
