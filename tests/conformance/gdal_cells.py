"""DTED cells of any level and latitude zone written by GDAL's own DTED
driver, so that what Harlune reads was made by another program."""
import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
VOID = -32767
# How many posts of the coarsest level one post interval of each level spans.
STEPS_PER_LEVEL0_INTERVAL = {0: 1, 1: 10, 2: 30}
LEVEL0_POINTS = 121
# Southern edge, western edge and Level 0 longitude lines of one cell per zone.
ZONES = {"I": (45, 10, 121), "II": (55, -3, 61), "V": (82, 140, 21)}


def posts(level, level0_posts):
    """Posts of a line (or lines of a cell) at `level` for a count at Level 0."""
    return (level0_posts - 1) * STEPS_PER_LEVEL0_INTERVAL[level] + 1


def cell_size(level, zone):
    """(longitude lines, points per line) of a standard cell."""
    return posts(level, ZONES[zone][2]), posts(level, LEVEL0_POINTS)


def terrain(lines, points):
    """Rows north to south, columns west to east: hills, a basin below sea
    level, a patch of voids, a lone void post, and a checkerboard of the
    highest and a low height, whose steps are the largest a post ever meets."""
    y, x = np.mgrid[0:points, 0:lines]
    x = x / (lines - 1)
    y = 1 - y / (points - 1)
    h = 250 + 600 * np.sin(2 * np.pi * x) * np.cos(3 * np.pi * y) - 500 * y + 37 * np.sin(23 * x * y)
    h = np.round(h).astype(np.int16)
    row, column = int(points * 0.42), lines // 3
    h[row:row + max(3, points // 30), column:column + max(3, lines // 48)] = VOID
    h[points // 4, lines // 5] = VOID
    cliff = np.indices((4, 4)).sum(axis=0) % 2 == 0
    h[points // 6:points // 6 + 4, 2 * lines // 3:2 * lines // 3 + 4] = np.where(cliff, 8848, -430)
    return h


def write_cell(path, level, zone):
    """A standard cell of `level` in `zone`, terrain as above."""
    lat, lon, _ = ZONES[zone]
    lines, points = cell_size(level, zone)
    dx, dy = 1.0 / (lines - 1), 1.0 / (points - 1)
    mem = gdal.GetDriverByName("MEM").Create("", lines, points, 1, gdal.GDT_Int16)
    mem.SetGeoTransform((lon - dx / 2, dx, 0, lat + 1 + dy / 2, 0, -dy))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    mem.SetProjection(srs.ExportToWkt())
    band = mem.GetRasterBand(1)
    band.SetNoDataValue(VOID)
    band.WriteArray(terrain(lines, points))
    gdal.GetDriverByName("DTED").CreateCopy(path, mem)
