#!/usr/bin/python3
"""harlune-make against GDAL and against the floor, in the cases users meet:
an aligned 1" GeoTIFF made into a Level 2 cell, beside gdal_translate
copying it; a UTM GeoTIFF made into a Level 1 cell, beside the correct
gdalwarp recipe (-te at the corners widened by half a post, -ts, -r bilinear,
-of DTED); a cell from the 2 x 2 tiles around it, beside the same cell from
its one tile; 16 1" tiles across 50 N made into their 16 Level 2 cells with
one worker and with two, beside the floor (reading the tiles with cat and
copying the cells with cp) and beside a gdalwarp loop, the recipe a cell;
and compressed tiles (DEFLATE, LZW, ZSTD) beside that loop on the same
tiles. Rounds are interleaved, the order turned each round, outputs removed
and the disk flushed outside the time; times are medians (fastest beside),
peak memory GNU time's maximum resident set size of the largest process of
a run: for harlune-make, one worker. Processor time (user and system, of
every process of a run) is given beside the wall clock: it is what a
program can change, and it is steadier on a busy machine.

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


def tile_block(folder, souths, wests, options=(), prefix="t"):
    """1" Float32 tiles in SRTM's manner (3601 x 3601, sharing edge rows)
    with voids: one a degree, souths by wests."""
    paths = []
    y, x = np.mgrid[0:3601, 0:3601] / 3600.0
    d = 1 / 3600
    for south in souths:
        for west in wests:
            h = (300 + 500 * np.sin(6 * (x + west)) * np.cos(5 * (south + 1 - y)) + 40 * np.sin(40 * x * y)).astype(
                np.float32)
            h[1000:1040, 2000:2300] = -32767
            path = os.path.join(folder, "%s_%d_%d.tif" % (prefix, south, west))
            ds = gdal.GetDriverByName("GTiff").Create(path, 3601, 3601, 1, gdal.GDT_Float32, list(options))
            ds.SetGeoTransform((west - d / 2, d, 0, south + 1 + d / 2, 0, -d))
            ds.SetProjection(wkt(4326))
            ds.GetRasterBand(1).SetNoDataValue(-32767)
            ds.GetRasterBand(1).WriteArray(h)
            ds = None
            paths.append(path)
    return paths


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


def clear(outputs):
    for output in outputs:
        if os.path.isdir(output):
            shutil.rmtree(output)
        elif os.path.exists(output):
            os.remove(output)


def compare(commands, outputs, rounds, folder):
    """Each command of `commands` (name: argv) once a round, the order turned
    by one each round; per name the times, processor times and the peak."""
    names = list(commands)
    runs = {name: ([], [], 0.0) for name in names}
    for r in range(rounds):
        for name in names[r % len(names):] + names[:r % len(names)]:
            clear(outputs)
            subprocess.run(["sync"])
            elapsed, used, peak = timed(commands[name], os.path.join(folder, "time.log"))
            times, processor, memory = runs[name]
            times.append(elapsed)
            processor.append(used)
            runs[name] = (times, processor, max(memory, peak))
    clear(outputs)
    return runs


def shell(text):
    return ["sh", "-c", text]


def warp_loop(tiles, cells, out):
    """The correct gdalwarp recipe, one call a Level 2 cell: the corners
    widened by half a post, the size the cell's lines and points."""
    words = []
    for south, west in cells:
        lines = 3601 if abs(south + 0.5) < 50 else 1801
        half_lon, half_lat = 1 / (lines - 1) / 2, 1 / 3600 / 2
        target = os.path.join(out, "%d_%d.dt2" % (south, west))
        words.append("gdalwarp -q -te %.12f %.12f %.12f %.12f -ts %d 3601 -r bilinear -of DTED %s %s" % (
            west - half_lon, south - half_lat, west + 1 + half_lon, south + 1 + half_lat, lines, " ".join(tiles),
            target))
    return shell("mkdir -p %s && %s" % (out, " && ".join(words)))


def median(values):
    return statistics.median(values)


def row(case, ours, against, label, target, kind, cells=1):
    """A line of the table: `ours` against `against` (each name: runs), the
    target a ratio of times at most (le) or a speed-up at least (ge)."""
    t, p, m = ours
    u, q, n = against
    ratio, used = median(t) / median(u), median(p) / median(q)
    if kind == "le":
        shown, shown_used, met, goal = "%.2f×" % ratio, "%.2f×" % used, ratio <= target, "≤ %g×" % target
    else:
        shown, shown_used = "%.1f× faster" % (1 / ratio), "%.1f× faster" % (1 / used)
        met, goal = 1 / ratio >= target, "≥ %g× faster" % target
    per_cell = " (%.3f s a cell)" % (median(p) / cells) if cells > 1 else ""
    print("| %s | %.3f s (%.3f s) | %s | %.3f s (%.3f s) | %s | %.3f / %.3f s%s | %s | %.1f / %.1f MiB | %s: %s |" % (
        case, median(t), min(t), label, median(u), min(u), shown, median(p), median(q), per_cell, shown_used, m, n,
        goal, "met" if met else "**missed**"), flush=True)


def main():
    make, rounds = sys.argv[1], int(sys.argv[2])
    folder = tempfile.mkdtemp(prefix="harlune-make-bench-")
    path = lambda name: os.path.join(folder, name)
    try:
        aligned, utm = path("aligned.tif"), path("utm.tif")
        aligned_source(aligned)
        utm_source(utm)
        out, other = path("out"), path("other")
        half = 1 / 2400
        print("| case | harlune-make | against | its time | ratio | processor time, ours / its | ratio "
              "| peak memory, ours / its | target |")
        print("|---|---|---|---|---|---|---|---|---|", flush=True)
        runs = compare({"ours": [make, "-q", "-j", "1", "-o", out, aligned],
                        "copy": ["gdal_translate", "-q", aligned, path("copy.tif")]},
                       [out, path("copy.tif")], rounds, folder)
        row("aligned 1\" GeoTIFF to Level 2", runs["ours"], runs["copy"], "`gdal_translate` GeoTIFF copy", 1.5, "le")
        warped = path("warped.dt1")
        runs = compare({"ours": [make, "-q", "-j", "1", "--level", "1", "--bounds", "9", "45", "10", "46", "-o", out,
                                 utm],
                        "warp": ["gdalwarp", "-q", "-t_srs", "EPSG:4326", "-te", str(9 - half), str(45 - half),
                                 str(10 + half), str(46 + half), "-ts", "1201", "1201", "-r", "bilinear", "-of",
                                 "DTED", utm, warped]},
                       [out, warped, warped + ".aux.xml"], rounds, folder)
        row("UTM GeoTIFF to Level 1", runs["ours"], runs["warp"], "`gdalwarp -te -ts -r bilinear -of DTED`", 3, "ge")

        # One cell from its tile alone and from the 2 x 2 tiles around it.
        block = tile_block(folder, (45, 46), (10, 11))
        one = [make, "-q", "-j", "1", "--bounds", "10", "45", "11", "46", "-o", out]
        runs = compare({"mosaic": one + block, "alone": one + block[:1]}, [out], rounds, folder)
        row("a cell from 2 × 2 1\" tiles", runs["mosaic"], runs["alone"], "the same cell from its one tile", 1.1,
            "le")
        for name in block:
            os.remove(name)

        # The world in small: 16 tiles across 50° N, each made into its cell.
        souths, wests = (48, 49, 50, 51), (10, 11, 12, 13)
        tiles = tile_block(folder, souths, wests)
        cells = [(s, w) for s in souths for w in wests]
        block_make = ["-q", "--bounds", "10", "48", "14", "52", "-o", out] + tiles
        subprocess.run([make, "-j", "2"] + block_make, check=True, stderr=subprocess.DEVNULL)
        made = path("made")
        shutil.move(out, made)
        floor = shell("cat %s > /dev/null && cp -r %s %s" % (" ".join(tiles), made, other))
        runs = compare({"j1": [make, "-j", "1"] + block_make, "j2": [make, "-j", "2"] + block_make, "floor": floor,
                        "warp": warp_loop(tiles, cells, other)}, [out, other], rounds, folder)
        label = "16 1\" Float32 tiles to 16 Level 2 cells, `-j 1`"
        row(label, runs["j1"], runs["floor"], "the floor: `cat` the tiles, `cp` the cells", 3, "le", len(cells))
        row(label, runs["j1"], runs["warp"], "a `gdalwarp` loop, the recipe a cell", 10, "ge", len(cells))
        row("the same, `-j 2`", runs["j2"], runs["j1"], "`-j 1`", 1.7, "ge", len(cells))
        for name in tiles:
            os.remove(name)

        # Compressed tiles, as Copernicus and others give them.
        for kind, options in (("DEFLATE, tiled", ["COMPRESS=DEFLATE", "TILED=YES", "PREDICTOR=3"]),
                              ("LZW, striped", ["COMPRESS=LZW"]),
                              ("ZSTD, tiled", ["COMPRESS=ZSTD", "TILED=YES"])):
            tiles = tile_block(folder, (45, 46), (10, 11), options, "c")
            cells = [(s, w) for s in (45, 46) for w in (10, 11)]
            runs = compare({"ours": [make, "-q", "-j", "1", "--bounds", "10", "45", "12", "47", "-o", out] + tiles,
                            "warp": warp_loop(tiles, cells, other)}, [out, other], rounds, folder)
            row("4 1\" tiles, %s, to 4 Level 2 cells" % kind, runs["ours"], runs["warp"],
                "a `gdalwarp` loop, the recipe a cell", 5, "ge", len(cells))
            for name in tiles:
                os.remove(name)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
