#!/usr/bin/python3
"""GDAL as an independent reader, for every pair of levels 0, 1 and 2 both
ways: cells written by GDAL's own DTED driver in latitude zones I, II and V,
and real producers' cells, are converted by harlune-convert. GDAL must read
every output with checksum verification and without a warning, at the right
size, spacing and level; every post the two levels share must be exact, and
the posts in between must follow the interpolation rule. A cell taken up a
level and back down again must come back byte for byte.

Usage: gdal_conformance.py HARLUNE_CONVERT
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal

from gdal_cells import STEPS_PER_LEVEL0_INTERVAL, VOID, ZONES, write_cell

gdal.UseExceptions()
gdal.SetConfigOption("DTED_VERIFY_CHECKSUM", "YES")
REAL_CELLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "real")
# Real producers' cells and their levels.
REAL = [("n00_e006_3arc_v2.dt1", 1), ("w122_n37.dt0", 0)]
LEVELS = (0, 1, 2)
ROUND_TRIPS = [(1, 2), (0, 1), (0, 2)]


class Fault(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Fault(what)


def factor(low, high):
    return STEPS_PER_LEVEL0_INTERVAL[high] // STEPS_PER_LEVEL0_INTERVAL[low]


def convert(converter, source, target):
    run = subprocess.run([converter, source, target], capture_output=True, text=True, stdin=subprocess.DEVNULL)
    check(run.returncode == 0, "harlune-convert %s -> %s failed: %s" %
          (os.path.basename(source), os.path.basename(target), " ".join(run.stderr.split())))


def between(a, b, i, f):
    """The post i/f of the way from A to B: A + (B - A)i/f, truncated toward zero."""
    d = (b - a) * i
    return a + np.sign(d) * (np.abs(d) // f)


def spread(grid, f, combine):
    """A grid f times finer (rows north to south, columns west to east): the
    coarse posts on every f-th row and column, and in between `combine` of the
    two neighbours and how far the post lies from the first: along each
    DTED line first (from its southern neighbour), then across the lines
    (from the western one) using those values."""
    rows, columns = grid.shape
    along = np.empty((f * (rows - 1) + 1, columns), grid.dtype)
    along[::f] = grid
    for a in range(1, f):
        along[a::f] = combine(grid[1:], grid[:-1], f - a)
    out = np.empty((along.shape[0], f * (columns - 1) + 1), grid.dtype)
    out[:, ::f] = along
    for b in range(1, f):
        out[:, b::f] = combine(along[:, :-1], along[:, 1:], b)
    return out


def check_interpolation(source, output, f):
    """Posts whose neighbours are all measured follow the rule exactly; a
    post is void only when a neighbour it comes from is void, and always
    when all of them are. (What a post takes from a measured neighbour
    beside a void is the converter's own rule, tested with it.)"""
    wide = source.astype(np.int64)
    expected = spread(wide, f, lambda a, b, i: between(a, b, i, f))
    void = source == VOID
    near_void = spread(void, f, lambda a, b, _: a | b)
    all_void = spread(void, f, lambda a, b, _: a & b)
    measured = ~near_void
    check(np.array_equal(output[measured], expected[measured]), "posts between measured posts differ from the rule")
    check((output[all_void] == VOID).all(), "a value made up between void posts")


def read_with_gdal(path):
    """GDAL's dataset and raster, read with checksum verification; GDAL's
    warnings (a record out of place, a checksum too large) count as faults."""
    warnings = []
    gdal.PushErrorHandler(lambda level, _, message: warnings.append(message) if level >= gdal.CE_Warning else None)
    try:
        dataset = gdal.Open(path)
        raster = dataset.GetRasterBand(1).ReadAsArray()  # raises on a checksum mismatch
    except RuntimeError as error:
        raise Fault("GDAL cannot read %s: %s" % (os.path.basename(path), error))
    finally:
        gdal.PopErrorHandler()
    check(not warnings, "GDAL warns about %s: %s" % (os.path.basename(path), "; ".join(warnings)))
    return dataset, raster


def post_corner(gt):
    """Longitude and latitude of the north-western post."""
    return gt[0] + gt[1] / 2, gt[3] + gt[5] / 2


def check_pair(converter, folder, source, level, to_level, stem):
    """Converts `source` to `to_level` and checks the output against it."""
    target = os.path.join(folder, "%s_from%d.dt%d" % (stem, level, to_level))
    convert(converter, source, target)
    original, source_posts = read_with_gdal(source)
    output, posts = read_with_gdal(target)
    f = factor(min(level, to_level), max(level, to_level))
    size = (original.RasterXSize, original.RasterYSize)
    expected_size = tuple((n - 1) * f + 1 for n in size) if to_level > level else tuple((n - 1) // f + 1 for n in size)
    check((output.RasterXSize, output.RasterYSize) == expected_size,
          "size %dx%d, not %dx%d" % ((output.RasterXSize, output.RasterYSize) + expected_size))
    gt = output.GetGeoTransform()
    check(abs(gt[1] - 1 / (expected_size[0] - 1)) < 1e-12, "longitude pixel size %r" % gt[1])
    check(abs(gt[5] + 1 / (expected_size[1] - 1)) < 1e-12, "latitude pixel size %r" % gt[5])
    corner, source_corner = post_corner(gt), post_corner(original.GetGeoTransform())
    check(abs(corner[0] - source_corner[0]) < 1e-9 and abs(corner[1] - source_corner[1]) < 1e-9,
          "corner post moved from %r to %r" % (source_corner, corner))
    check(output.GetMetadataItem("DTED_NimaDesignator") == "DTED%d" % to_level,
          "designator %r" % output.GetMetadataItem("DTED_NimaDesignator"))
    if to_level > level:
        check(np.array_equal(posts[::f, ::f], source_posts), "a post of the source moved")
        check_interpolation(source_posts, posts, f)
    elif to_level < level:
        check(np.array_equal(posts, source_posts[::f, ::f]), "a kept post differs from the source")
    else:
        check(open(target, "rb").read() == open(source, "rb").read(), "a copy differs from its source")
    os.remove(target)


def check_round_trip(converter, folder, source, level, via, stem):
    there = os.path.join(folder, "%s_there.dt%d" % (stem, via))
    back = os.path.join(folder, "%s_back.dt%d" % (stem, level))
    convert(converter, source, there)
    convert(converter, there, back)
    check(open(back, "rb").read() == open(source, "rb").read(), "the cell came back changed")
    os.remove(there)
    os.remove(back)


def sources(folder):
    """(name, path, level) of every cell to convert: GDAL's in each zone at
    each level, then the real ones."""
    for zone in ZONES:
        for level in LEVELS:
            path = os.path.join(folder, "zone%s.dt%d" % (zone, level))
            write_cell(path, level, zone)
            yield "zone %s" % zone, path, level
    for name, level in REAL:
        yield name, os.path.join(REAL_CELLS, name), level


def run_case(what, test, *args):
    try:
        test(*args)
    except Fault as fault:
        print("%-40s FAILED: %s" % (what, fault))
        return False
    print("%-40s ok" % what)
    return True


def main():
    converter = sys.argv[1]
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for name, path, level in sources(folder):
            stem = os.path.splitext(os.path.basename(path))[0]
            for to_level in LEVELS:
                failed |= not run_case("%s, Level %d -> %d" % (name, level, to_level), check_pair, converter, folder,
                                       path, level, to_level, stem)
            for low, high in ROUND_TRIPS:
                if level == low:
                    failed |= not run_case("%s, Level %d -> %d -> %d" % (name, low, high, low), check_round_trip,
                                           converter, folder, path, low, high, stem)
            if path.startswith(folder):
                os.remove(path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
