#!/usr/bin/env python3
"""Writes the small tile set scripts/cluster-test.sh makes cells from.

Usage: cluster_tiles.py FOLDER

One-degree 3" GeoTIFF tiles laid out as Copernicus GLO-90's are (pixels
centred on the posts, each tile holding its north and west edges) around
50 N, where the latitude zone and so
the cells' longitude spacing change: nine side by side, three overlapping
them half a degree off, with heights that disagree where they overlap (the
order of the sources decides each post), and with voids. Names sort in the
order the sources are given.

Tiles whose edges lie on whole degrees (pixels as areas) are not used: two
cells made from them disagree on the edge they share, which harlune-check
rightly reports, a fault of harlune-make's this test is not about.
"""
import os
import sys

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
PIXELS = 1200  # 3" pixels across a degree
NODATA = -32768.0

# (south, west, offset of the heights, whether a void patch is cut in)
TILES = [(south, west, 0.0, (south + west) % 3 == 0) for south in (48, 49, 50) for west in (10, 11, 12)]
TILES += [(48.5, 10.5, 40.0, True), (49.5, 11.5, -25.0, False), (50.5, 9.5, 15.0, True)]


def write_tile(path, south, west, offset, with_void):
    step = 1.0 / PIXELS
    lat = south + 1 - np.arange(PIXELS) * step
    lon = west + np.arange(PIXELS) * step
    lon_grid, lat_grid = np.meshgrid(lon, lat)
    heights = 600 + 400 * np.sin(lon_grid * 3.1) * np.cos(lat_grid * 2.3) + 150 * np.sin(lat_grid * 17) + offset
    if with_void:
        heights[300:420, 700:900] = NODATA
    ds = gdal.GetDriverByName("GTiff").Create(path, PIXELS, PIXELS, 1, gdal.GDT_Float32)
    ds.SetGeoTransform((west - step / 2, step, 0, south + 1 + step / 2, 0, -step))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    ds.SetProjection(srs.ExportToWkt())
    band = ds.GetRasterBand(1)
    band.SetNoDataValue(NODATA)
    band.WriteArray(heights.astype(np.float32))
    ds = None


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for i, (south, west, offset, with_void) in enumerate(TILES):
        write_tile(os.path.join(folder, "tile%02d.tif" % i), south, west, offset, with_void)


if __name__ == "__main__":
    main()
