#!/usr/bin/python3
"""Runs two builds of harlune-make over a table of cases and says where their
cells differ: what a change meant only to make harlune-make faster must leave
unchanged. The cases are the sources users give (one tile; tile sets of 1"
and 3" tiles in the SRTM manner, sharing edge rows, and in the Copernicus
manner, each holding one edge; tiles that overlap, taken in priority order;
voids at the seams; tiles that cannot share one pixel grid; a declared
nodata; heights above EGM2008; UTM tiles) made by every resampling method.
The sources are written anew by GDAL each run.

Usage: make_identity.py BEFORE_HARLUNE_MAKE AFTER_HARLUNE_MAKE
Exit status 1 when any case differs.
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()


def srs(epsg, vertical=None):
    s = osr.SpatialReference()
    if vertical:
        s.SetFromUserInput("EPSG:%d+%d" % (epsg, vertical))
    else:
        s.ImportFromEPSG(epsg)
    return s.ExportToWkt()


def terrain(rows, columns, south, west, seed):
    y, x = np.mgrid[0:rows, 0:columns]
    x = west + x / (columns - 1)
    y = south + 1 - y / (rows - 1)
    h = 400 + 300 * np.sin(3 * x) * np.cos(4 * y) + 25 * np.sin(37 * x * y) + seed
    return h


def write(path, heights, transform, dtype=gdal.GDT_Int16, nodata=-32767, wkt=None, options=()):
    ds = gdal.GetDriverByName("GTiff").Create(path, heights.shape[1], heights.shape[0], 1, dtype, list(options))
    ds.SetGeoTransform(transform)
    ds.SetProjection(wkt or srs(4326))
    if nodata is not None:
        ds.GetRasterBand(1).SetNoDataValue(nodata)
    ds.GetRasterBand(1).WriteArray(heights)
    ds.FlushCache()


def srtm_tile(folder, name, south, west, n, voids=(), dtype=gdal.GDT_Int16, nodata=-32767, seed=0):
    """A tile of n x n posts whose edge rows and columns lie on the degrees."""
    d = 1 / (n - 1)
    h = terrain(n, n, south, west, seed).astype(np.float32)
    for r0, r1, c0, c1 in voids:
        h[r0:r1, c0:c1] = nodata if nodata is not None else (477 if dtype == gdal.GDT_Int16 else np.nan)
    path = os.path.join(folder, name)
    write(path, h.astype(np.int16) if dtype == gdal.GDT_Int16 else h, (west - d / 2, d, 0, south + 1 + d / 2, 0, -d),
          dtype, nodata)
    return path


def copernicus_tile(folder, name, south, west, n):
    """A Float32 tile of n x n pixels holding its west column and north row,
    voids as NaN without nodata."""
    d = 1 / n
    h = terrain(n + 1, n + 1, south, west, 0)[:n, :n].astype(np.float32)
    h[n // 2:n // 2 + 7, -3:] = np.nan
    path = os.path.join(folder, name)
    write(path, h, (west - d / 2, d, 0, south + 1 + d / 2, 0, -d), gdal.GDT_Float32, None)
    return path


def utm_tile(folder, name, east0, north0, columns, rows):
    y, x = np.mgrid[0:rows, 0:columns]
    h = (200 + 0.02 * x + 0.03 * y + 50 * np.sin(x / 300) * np.cos(y / 250)).astype(np.float32)
    h[100:110, :] = -9999
    path = os.path.join(folder, name)
    write(path, h, (east0, 90.0, 0, north0, 0, -90.0), gdal.GDT_Float32, -9999, srs(32632))
    return path


def sources(folder):
    """Every case: its name, harlune-make's options and its sources."""
    s = lambda *a, **k: srtm_tile(folder, *a, **k)
    seam = [(0, 3, 0, 1201), (600, 640, 1195, 1201)]  # voids along the north and east edges
    block3 = [s("s3_%d_%d.tif" % (lat, lon), lat, lon, 1201, voids=seam, seed=lat + lon)
              for lat in (45, 46) for lon in (10, 11)]
    block1 = [s("s1_%d_%d.tif" % (lat, lon), lat, lon, 3601, dtype=gdal.GDT_Float32, seed=lat)
              for lat in (45, 46) for lon in (10,)]
    cop = [copernicus_tile(folder, "c_%d_%d.tif" % (lat, lon), lat, lon, 1200) for lat in (45, 46) for lon in (10, 11)]
    filler = s("filler.tif", 45, 10, 1201, seed=500)
    other_nodata = s("nd_45_11.tif", 45, 11, 1201, nodata=-9999, voids=seam)
    coarse = s("coarse_45_11.tif", 45, 11, 401)
    declared = s("declared_45_10.tif", 45, 10, 1201, nodata=None, voids=[(300, 320, 0, 1201)])
    declared2 = s("declared_45_11.tif", 45, 11, 1201, nodata=None, dtype=gdal.GDT_Int16)
    utm = [utm_tile(folder, "utm_a.tif", 495000.0, 5100000.0, 600, 1320),
           utm_tile(folder, "utm_b.tif", 549000.0, 5100000.0, 380, 1320)]
    e2008 = []
    for k, path in enumerate(block3[:2]):
        ds = gdal.Open(path)
        out = os.path.join(folder, "e2008_%d.tif" % k)
        gdal.Translate(out, ds, outputSRS=srs(4326, 3855))
        e2008.append(out)
    cases = [
        ("one 3\" tile", ["--level", "1"], block3[:1]),
        ("2 x 2 3\" tiles sharing edges, voids at the seams", ["--level", "1"], block3),
        ("2 x 2 3\" tiles to Level 0", ["--level", "0"], block3),
        ("2 x 2 3\" tiles to Level 2", ["--level", "2", "--bounds", "10", "45", "11", "46"], block3),
        ("two 1\" Float32 tiles", ["--level", "2"], block1),
        ("two 1\" Float32 tiles to Level 1", ["--level", "1"], block1),
        ("Copernicus-like tiles", ["--level", "1"], cop),
        ("Copernicus-like tile alone", ["--level", "1"], cop[2:3]),
        ("tiles in reverse order", ["--level", "1"], block3[::-1]),
        ("a tile and a filler below it", ["--level", "1"], [block3[0], filler, block3[1]]),
        ("tiles of different nodata", ["--level", "1"], [block3[0], other_nodata]),
        ("tiles of different spacing", ["--level", "1"], [block3[0], coarse]),
        ("declared nodata on tiles without", ["--level", "1", "--source-nodata", "477"], [declared, declared2]),
        ("tiles above EGM2008", ["--level", "1"], e2008),
        ("tiles above EGM2008 kept", ["--level", "1", "--keep-heights"], e2008),
        ("UTM tiles", ["--level", "1", "--bounds", "9", "45", "10", "46"], utm),
    ]
    for method in ("nearest", "bilinear", "cubic", "average"):
        cases.append(("2 x 2 3\" tiles, %s, to Level 0" % method, ["--level", "0", "--resampling", method], block3))
        cases.append(("UTM tiles, %s" % method, ["--level", "1", "--resampling", method, "--bounds", "9", "45", "10",
                                                 "46"], utm))
    return cases


def run(make, options, paths, out):
    result = subprocess.run([make, "-q", "-j", "1", "--compilation-date", "2601", "-o", out] + options + paths,
                            capture_output=True, text=True)
    return result.returncode, result.stderr.replace(out, "OUT")


def same_tree(a, b):
    left = sorted(os.path.relpath(os.path.join(r, f), a) for r, _, fs in os.walk(a) for f in fs)
    right = sorted(os.path.relpath(os.path.join(r, f), b) for r, _, fs in os.walk(b) for f in fs)
    if left != right:
        return "different cells: %s against %s" % (left, right)
    for name in left:
        if not filecmp.cmp(os.path.join(a, name), os.path.join(b, name), shallow=False):
            return "%s differs" % name
    return "" if left else "no cell made"


def main():
    before, after = sys.argv[1], sys.argv[2]
    folder = tempfile.mkdtemp(prefix="harlune-make-identity-")
    differing = 0
    try:
        for name, options, paths in sources(folder):
            outs = [os.path.join(folder, "before"), os.path.join(folder, "after")]
            results = []
            for make, out in zip((before, after), outs):
                shutil.rmtree(out, ignore_errors=True)
                results.append(run(make, options, paths, out))
            why = "status or messages differ: %s against %s" % tuple(results) if results[0] != results[1] else ""
            tree = same_tree(*outs)
            if tree == "no cell made" and results[0][0] != 0:
                tree = ""  # refused alike
            why = why or tree
            differing += bool(why)
            print("%-55s %s" % (name, why or "identical"))
    finally:
        shutil.rmtree(folder)
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
