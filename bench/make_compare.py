#!/usr/bin/python3
"""harlune-make against GDAL in the two cases users meet: an aligned 1"
GeoTIFF of one zone-I degree made into a Level 2 cell, beside gdal_translate
copying that GeoTIFF to a new GeoTIFF (the floor of reading and writing it
through GDAL); and a UTM GeoTIFF made into a Level 1 cell, beside the
correct gdalwarp recipe (-te at the corners widened by half a post, -ts,
-r bilinear, -of DTED). Rounds are interleaved, outputs removed outside the
time; times are medians (fastest beside), peak memory GNU time's maximum
resident set size of the largest process of a run. Processor time (user and
system, of every process of a run) is given beside the wall clock: it is what
a program can change, and it is steadier on a busy machine.

Usage: make_compare.py HARLUNE_MAKE ROUNDS
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
TIME = "/usr/bin/time"


def aligned_source(path):
    """A 1" GeoTIFF of 45-46 N, 10-11 E whose pixel centres are the posts."""
    y, x = np.mgrid[0:3601, 0:3601] / 3600.0
    h = (300 + 500 * np.sin(6 * x) * np.cos(5 * y) + 40 * np.sin(40 * x * y)).astype(np.int16)
    d = 1 / 3600
    ds = gdal.GetDriverByName("GTiff").Create(path, 3601, 3601, 1, gdal.GDT_Int16)
    ds.SetGeoTransform((10 - d / 2, d, 0, 46 + d / 2, 0, -d))
    ds.SetProjection(wkt(4326))
    ds.GetRasterBand(1).SetNoDataValue(-32767)
    ds.GetRasterBand(1).WriteArray(h)


def wkt(epsg):
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(epsg)
    return srs.ExportToWkt()


def utm_source(path):
    """A 30 m GeoTIFF in UTM 32N covering the cell 45-46 N, 9-10 E."""
    step, e0, n1 = 30.0, 495000.0, 5100000.0  # the cell spans 500 to 579 km east, 4983 to 5097 km north
    columns, rows = 3100, 3960
    y, x = np.mgrid[0:rows, 0:columns]
    h = (200 + 0.02 * x + 0.03 * y + 50 * np.sin(x / 300) * np.cos(y / 250)).astype(np.float32)
    ds = gdal.GetDriverByName("GTiff").Create(path, columns, rows, 1, gdal.GDT_Float32)
    ds.SetGeoTransform((e0, step, 0, n1, 0, -step))
    ds.SetProjection(wkt(32632))
    ds.GetRasterBand(1).WriteArray(h)


def processor_seconds():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def timed(command, log):
    begin, used = time.perf_counter(), processor_seconds()
    subprocess.run([TIME, "-f", "%M", "-o", log] + command, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    elapsed, used = time.perf_counter() - begin, processor_seconds() - used
    with open(log) as f:
        return elapsed, used, int(f.read().split()[-1]) / 1024


def compare(ours, theirs, outputs, rounds, folder):
    times = {"ours": [], "theirs": []}
    processor = {"ours": [], "theirs": []}
    memory = {"ours": 0, "theirs": 0}
    for r in range(rounds):
        order = [("ours", ours), ("theirs", theirs)]
        for name, command in order if r % 2 == 0 else reversed(order):
            for output in outputs:
                shutil.rmtree(output, ignore_errors=True) if os.path.isdir(output) else (
                    os.path.exists(output) and os.remove(output))
            subprocess.run(["sync"])
            elapsed, used, peak = timed(command, os.path.join(folder, "time.log"))
            times[name].append(elapsed)
            processor[name].append(used)
            memory[name] = max(memory[name], peak)
    return times, processor, memory


def main():
    make, rounds = sys.argv[1], int(sys.argv[2])
    folder = tempfile.mkdtemp(prefix="harlune-make-bench-")
    try:
        aligned, utm = os.path.join(folder, "aligned.tif"), os.path.join(folder, "utm.tif")
        aligned_source(aligned)
        utm_source(utm)
        out = os.path.join(folder, "out")
        copy = os.path.join(folder, "copy.tif")
        warped = os.path.join(folder, "warped.dt1")
        half = 1 / 2400
        rows = []
        t, p, m = compare([make, "-q", "-j", "1", "-o", out, aligned], ["gdal_translate", "-q", aligned, copy],
                       [out, copy], rounds, folder)
        rows.append(("aligned 1\" GeoTIFF to Level 2", "`gdal_translate` GeoTIFF copy", t, p, m, 1.5, "le"))
        t, p, m = compare([make, "-q", "-j", "1", "--level", "1", "--bounds", "9", "45", "10", "46", "-o", out, utm],
                       ["gdalwarp", "-q", "-t_srs", "EPSG:4326", "-te", str(9 - half), str(45 - half), str(10 + half),
                        str(46 + half), "-ts", "1201", "1201", "-r", "bilinear", "-of", "DTED", utm, warped],
                       [out, warped, warped + ".aux.xml"], rounds, folder)
        rows.append(("UTM GeoTIFF to Level 1", "`gdalwarp -te -ts -r bilinear -of DTED`", t, p, m, 3, "ge"))
        print("| case | harlune-make | against | its time | ratio | processor time, ours / its | ratio "
              "| peak memory, ours / its | target |")
        print("|---|---|---|---|---|---|---|---|---|")
        for case, against, t, p, m, target, kind in rows:
            ours, theirs = statistics.median(t["ours"]), statistics.median(t["theirs"])
            used, theirs_used = statistics.median(p["ours"]), statistics.median(p["theirs"])
            ratio = ours / theirs
            if kind == "le":
                shown, met, goal = "%.2f×" % ratio, ratio <= target, "≤ %g×" % target
                shown_used = "%.2f×" % (used / theirs_used)
            else:
                shown, met, goal = "%.1f× faster" % (1 / ratio), 1 / ratio >= target, "≥ %g× faster" % target
                shown_used = "%.1f× faster" % (theirs_used / used)
            print("| %s | %.3f s (%.3f s) | %s | %.3f s (%.3f s) | %s | %.3f / %.3f s | %s | %.1f / %.1f MiB | %s: %s |" % (
                case, ours, min(t["ours"]), against, theirs, min(t["theirs"]), shown, used, theirs_used, shown_used,
                m["ours"], m["theirs"], goal, "met" if met else "**missed**"))
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
