#!/usr/bin/python3
"""GDAL as an independent reader: Level 1 cells written by GDAL's own DTED
driver are converted by harlune-convert, and GDAL must read the Level 2
result with checksum verification, at the right size and spacing, with every
Level 1 post in place and every other post following the interpolation rule.

Usage: gdal_conformance.py HARLUNE_CONVERT
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
VOID = -32767


def level1_terrain(lines, points):
    """Rows north to south, columns west to east: hills, a basin below sea
    level and a patch of voids."""
    y, x = np.mgrid[0:points, 0:lines]
    x = x / (lines - 1)
    y = 1 - y / (points - 1)
    h = 250 + 600 * np.sin(2 * np.pi * x) * np.cos(3 * np.pi * y) - 500 * y + 37 * np.sin(23 * x * y)
    h = np.round(h).astype(np.int16)
    h[500:540, lines // 3:lines // 3 + 25] = VOID
    return h


def write_level1(path, lat, lon, lines):
    points = 1201
    dx, dy = 1.0 / (lines - 1), 1.0 / (points - 1)
    mem = gdal.GetDriverByName("MEM").Create("", lines, points, 1, gdal.GDT_Int16)
    mem.SetGeoTransform((lon - dx / 2, dx, 0, lat + 1 + dy / 2, 0, -dy))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    mem.SetProjection(srs.ExportToWkt())
    band = mem.GetRasterBand(1)
    band.SetNoDataValue(VOID)
    band.WriteArray(level1_terrain(lines, points))
    gdal.GetDriverByName("DTED").CreateCopy(path, mem)


def thirds(a, b, n):
    """The rule: a + n(b - a)/3, truncated toward zero; beside a void the
    nearer neighbour's value (the first third leans to a, the second to b)."""
    d = n * (b.astype(np.int32) - a.astype(np.int32))
    q = np.sign(d) * (np.abs(d) // 3)
    out = (a.astype(np.int32) + q).astype(np.int16)
    one_void = (a == VOID) | (b == VOID)
    out[one_void] = (a if n == 1 else b)[one_void]
    return out


def expected_level2(a1):
    """Level 2 grid (rows north to south) from a Level 1 grid, along the
    columns first, then across them from those values."""
    rows, cols = a1.shape
    along = np.empty((3 * (rows - 1) + 1, cols), np.int16)
    along[::3] = a1
    south, north = a1[1:], a1[:-1]  # A is the southern neighbour
    along[2::3] = thirds(south, north, 1)
    along[1::3] = thirds(south, north, 2)
    out = np.empty((along.shape[0], 3 * (cols - 1) + 1), np.int16)
    out[:, ::3] = along
    west, east = along[:, :-1], along[:, 1:]
    out[:, 1::3] = thirds(west, east, 1)
    out[:, 2::3] = thirds(west, east, 2)
    return out


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def check_zone(converter, folder, lat, lon, lines):
    source = os.path.join(folder, "n%02d.dt1" % lat)
    target = os.path.join(folder, "n%02d.dt2" % lat)
    write_level1(source, lat, lon, lines)
    run = subprocess.run([converter, source, target], capture_output=True, text=True)
    check(run.returncode == 0, "harlune-convert failed: " + run.stderr)

    gdal.SetConfigOption("DTED_VERIFY_CHECKSUM", "YES")
    level1 = gdal.Open(source).ReadAsArray()
    level2 = gdal.Open(target)
    l2_lines = 3 * (lines - 1) + 1
    check((level2.RasterXSize, level2.RasterYSize) == (l2_lines, 3601),
          "size %dx%d" % (level2.RasterXSize, level2.RasterYSize))
    gt = level2.GetGeoTransform()
    check(abs(gt[5] + 1 / 3600) < 1e-12, "latitude pixel size %r" % gt[5])
    check(abs(gt[1] - 1 / (l2_lines - 1)) < 1e-12, "longitude pixel size %r" % gt[1])
    check(abs(gt[0] + gt[1] / 2 - lon) < 1e-9 and abs(gt[3] + gt[5] / 2 - (lat + 1)) < 1e-9, "origin %r" % (gt,))
    check(level2.GetMetadataItem("DTED_NimaDesignator") == "DTED2", "level designator")
    a2 = level2.GetRasterBand(1).ReadAsArray()  # raises on a checksum mismatch
    check(np.array_equal(a2[::3, ::3], level1), "a Level 1 post moved")
    check(np.array_equal(a2, expected_level2(level1)), "interpolated posts differ from the rule")
    check((a2 == VOID).any() and (a2 < 0).any(), "voids and negative heights kept")
    print("zone with %d lines: %dx%d, checksums verified" % (lines, l2_lines, 3601))


def main():
    converter = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        check_zone(converter, folder, 45, 10, 1201)
        check_zone(converter, folder, 55, -3, 601)
    return 0


if __name__ == "__main__":
    sys.exit(main())
