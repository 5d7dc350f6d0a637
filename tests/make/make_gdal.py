#!/usr/bin/python3
"""harlune-make against GDAL as the independent reader: every cell it makes
must read with checksum verification, hold the source's heights where the
posts coincide, interpolate within 1 m of an analytic surface where they do
not, keep voids to their own footprint, and be refused with nothing written
where the source cannot give a sound cell. Fixtures are made here, small.

Usage: make_gdal.py HARLUNE_MAKE HARLUNE_INFO HARLUNE_CONVERT REAL_CELLS_DIR
"""
import gzip
import io
import json
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import zipfile

import numpy as np
from osgeo import gdal, osr

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "conformance"))
from gdal_cells import VOID, terrain, write_heights  # noqa: E402

gdal.UseExceptions()
gdal.SetConfigOption("DTED_VERIFY_CHECKSUM", "YES")
MAKE, INFO, CONVERT, REAL, ALLOCATION_SHIM = sys.argv[1:6]
POINTS = {0: 121, 1: 1201, 2: 3601}
# Longitude lines per zone (by the equator-side edge) and level.
LINES = {"I": {0: 121, 1: 1201, 2: 3601}, "II": {0: 61, 1: 601, 2: 1801}, "V": {0: 21, 1: 201, 2: 601}}
# A southern edge in each zone, north and south of the equator.
SOUTH = {("I", "N"): 45, ("I", "S"): -46, ("II", "N"): 55, ("II", "S"): -56, ("V", "N"): 82, ("V", "S"): -83}


def run(*args):
    return subprocess.run([MAKE, *map(str, args)], capture_output=True, text=True)


def wgs84():
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    return srs.ExportToWkt()


def write_tif(path, heights, transform, wkt=None, nodata=None, dtype=gdal.GDT_Float32, unit=None, bands=1):
    rows, columns = heights.shape
    ds = gdal.GetDriverByName("GTiff").Create(path, columns, rows, bands, dtype)
    if transform is not None:
        ds.SetGeoTransform(transform)
        ds.SetProjection(wkt or wgs84())
    for b in range(1, bands + 1):
        band = ds.GetRasterBand(b)
        if nodata is not None:
            band.SetNoDataValue(nodata)
        if unit:
            band.SetUnitType(unit)
        band.WriteArray(heights)
    ds = None


def posts_transform(west, north, dx, dy):
    """The geotransform of a source whose pixel centres lie on posts west + i dx, north - j dy."""
    return (west - dx / 2, dx, 0, north + dy / 2, 0, -dy)


def read_cell(path):
    """Heights (rows north to south) and the DTED metadata, checksums verified."""
    ds = gdal.Open(path)
    return ds.GetRasterBand(1).ReadAsArray(), ds.GetMetadata()


def files_under(folder):
    """The files under `folder` but the journals of sharded runs (plan_gdal.py tests those)."""
    found = []
    for root, folders, names in os.walk(folder):
        folders[:] = [f for f in folders if f != ".harlune-journal"]
        found += [os.path.relpath(os.path.join(root, n), folder) for n in names]
    return sorted(found)


def cell_posts(south, west, lines, points):
    """Longitudes and latitudes of a cell's posts as a GDAL raster holds them."""
    lon = west + np.arange(lines) / (lines - 1)
    lat = south + 1 - np.arange(points) / (points - 1)
    return np.meshgrid(lon, lat)


class MakeTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name
        self.out = os.path.join(self.dir, "out")

    def tearDown(self):
        self.scratch.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def make(self, *args):
        result = run("-o", self.out, "-q", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def refused(self, source, reason, *args):
        result = run("-o", self.out, "-q", *args, source)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(source, result.stderr)
        self.assertIn(reason, result.stderr)
        self.assertEqual(files_under(self.dir + "/out") if os.path.exists(self.out) else [], [])

    def test_round_trips_give_every_post_back(self):
        """DTED cells exported to GeoTIFF come back post for post at their own
        level (found from the source's spacing), and nothing else is made."""
        cases = [(0, "I", "N"), (0, "II", "S"), (0, "V", "N"), (1, "I", "S"), (1, "II", "N"), (1, "V", "S"),
                 (2, "I", "N"), (2, "II", "S"), (2, "V", "N")]
        for level, zone, side in cases:
            with self.subTest(level=level, zone=zone, side=side):
                south, west = SOUTH[(zone, side)], -3 if side == "S" else 10
                heights = terrain(LINES[zone][level], POINTS[level])
                write_heights(self.path("cell.dt%d" % level), south, west, heights)
                gdal.Translate(self.path("cell.tif"), self.path("cell.dt%d" % level))
                self.out = self.path("out-%d-%s-%s" % (level, zone, side))
                self.make(self.path("cell.tif"))
                name = "%s%03d/%s%02d.dt%d" % ("w" if west < 0 else "e", abs(west), "s" if south < 0 else "n",
                                              abs(south), level)
                self.assertEqual(files_under(self.out), [name])
                made, meta = read_cell(os.path.join(self.out, name))
                np.testing.assert_array_equal(made, heights)
                self.assertEqual(meta["DTED_NimaDesignator"], "DTED%d" % level)
                self.assertEqual(meta["DTED_PartialCellIndicator"], "%02d" % (100 * np.count_nonzero(heights != VOID) // heights.size))

    def test_real_cells_come_back_sound_and_convert(self):
        for name, level, cell in [("n00_e006_3arc_v2.dt1", 1, "e006/n00.dt1"), ("w122_n37.dt0", 0, "w122/n37.dt0")]:
            with self.subTest(cell=name):
                gdal.Translate(self.path("real.tif"), os.path.join(REAL, name))
                self.make("--force", self.path("real.tif"))
                original, _ = read_cell(os.path.join(REAL, name))
                made, _ = read_cell(os.path.join(self.out, cell))
                np.testing.assert_array_equal(made, original)
                info = subprocess.run([INFO, os.path.join(self.out, cell)], capture_output=True, text=True)
                self.assertEqual(info.returncode, 0, info.stdout + info.stderr)
                self.assertIn("damaged records  none", info.stdout)
                other = self.path("other.dt%d" % (2 - level))
                converted = subprocess.run([CONVERT, "--force", os.path.join(self.out, cell), other],
                                           capture_output=True, text=True)
                self.assertEqual(converted.returncode, 0, converted.stderr)
                read_cell(other)

    def test_header_fields_from_the_options(self):
        heights = terrain(121, 121)
        heights[heights == VOID] = 0
        write_tif(self.path("s.tif"), heights, posts_transform(10, 46, 1 / 120, 1 / 120))
        self.make("--producer", "HARLUNE", "--edition", "7", "--vertical-datum", "E96", self.path("s.tif"))
        _, meta = read_cell(os.path.join(self.out, "e010/n45.dt0"))
        expected = {"DTED_Producer": "HARLUNE ", "DTED_DataEdition": "07", "DTED_VerticalDatum": "E96",
                    "DTED_HorizontalDatum": "WGS84", "DTED_OriginLatitude": "0450000N",
                    "DTED_OriginLongitude": "0100000E", "DTED_SecurityCode_DSI": "U",
                    "DTED_CompilationDate": time.strftime("%y%m"), "DTED_VerticalAccuracy_UHL": "NA  ",
                    "DTED_PartialCellIndicator": "00"}
        for key, value in expected.items():
            self.assertEqual(meta[key], value, key)

        # Every field a producer sets, read back by GDAL, by harlune-info and,
        # where GDAL says nothing of it, as bytes at the standard's offsets.
        options = {  # option: (value, GDAL's key and text, harlune-info's key and text)
            "--security": ("S", "DTED_SecurityCode_UHL", "S  ", "uhl_security_code", "S"),
            "--release-markings": ("DS", None, None, "release_markings", "DS"),
            "--handling": ("HANDLE VIA CHANNELS", None, None, "handling", "HANDLE VIA CHANNELS"),
            "--merge-version": ("B", "DTED_MatchMergeVersion", "B", "merge_version", "B"),
            "--maintenance-date": ("2405", "DTED_MaintenanceDate", "2405", "maintenance_date", "2405"),
            "--merge-date": ("2406", "DTED_MatchMergeDate", "2406", "merge_date", "2406"),
            "--maintenance-code": ("0012", "DTED_MaintenanceDescription", "0012", "maintenance_code", "0012"),
            "--compilation-date": ("2411", "DTED_CompilationDate", "2411", "compilation_date", "2411"),
            "--collection-system": ("SRTM X", "DTED_DigitizingSystem", "SRTM X    ", "collection_system", "SRTM X"),
            "--absolute-horizontal-accuracy": ("20", "DTED_HorizontalAccuracy", "0020",
                                               "absolute_horizontal_accuracy", "0020"),
            "--absolute-vertical-accuracy": ("16", "DTED_VerticalAccuracy_ACC", "0016",
                                             "uhl_absolute_vertical_accuracy", "0016"),
            "--relative-horizontal-accuracy": ("15", "DTED_RelHorizontalAccuracy", "0015",
                                               "relative_horizontal_accuracy", "0015"),
            "--relative-vertical-accuracy": ("6", "DTED_RelVerticalAccuracy", "0006",
                                             "relative_vertical_accuracy", "0006"),
        }
        arguments = [word for option, (value, *_) in options.items() for word in (option, value)]
        self.make("--force", *arguments, self.path("s.tif"))
        cell = os.path.join(self.out, "e010/n45.dt0")
        _, meta = read_cell(cell)
        info = json.loads(subprocess.run([INFO, "--json", cell], capture_output=True, text=True).stdout)
        self.assertTrue(info["sound"], info["header_findings"])
        for option, (value, gdal_key, gdal_text, info_key, info_text) in options.items():
            with self.subTest(option=option):
                if gdal_key:
                    self.assertEqual(meta[gdal_key], gdal_text)
                self.assertEqual(info[info_key], info_text)
        with open(cell, "rb") as f:
            header = f.read(3428)
        self.assertEqual(header[84:86], b"DS")
        self.assertEqual(header[86:113], b"HANDLE VIA CHANNELS".ljust(27))
        self.assertEqual(meta["DTED_SecurityCode_DSI"], "S")
        self.assertEqual(meta["DTED_VerticalAccuracy_UHL"], "0016")

    def test_square_source_above_50_degrees_spans_the_whole_degree(self):
        """GDAL's own writer keeps the west half of such a source; the cell
        must take every other column, the east edge from 8 degrees east."""
        for level, size in [(1, 1201), (2, 3601)]:
            with self.subTest(level=level):
                heights = terrain(size, size).astype(np.float32)
                write_tif(self.path("sq.tif"), heights, posts_transform(7, 56, 1 / (size - 1), 1 / (size - 1)), nodata=VOID)
                self.make("--force", self.path("sq.tif"))
                made, _ = read_cell(os.path.join(self.out, "e007/n55.dt%d" % level))
                np.testing.assert_array_equal(made, heights[:, ::2])

    def test_a_finer_aligned_source_gives_its_coinciding_pixels_as_they_are(self):
        """Every third pixel of a 1" source lies on a Level 1 post: taken
        untouched whatever the resampling, with the source's voids."""
        heights = terrain(3601, 3601)
        write_tif(self.path("fine.tif"), heights, posts_transform(10, 46, 1 / 3600, 1 / 3600), nodata=VOID,
                  dtype=gdal.GDT_Int16)
        for method in ("nearest", "bilinear", "cubic", "average"):
            with self.subTest(resampling=method):
                self.make("--force", "--level", "1", "--resampling", method, self.path("fine.tif"))
                made, _ = read_cell(os.path.join(self.out, "e010/n45.dt1"))
                np.testing.assert_array_equal(made, heights[::3, ::3])

    def test_unaligned_sources_interpolate_a_plane_within_a_metre(self):
        """An offset grid and a UTM grid of an analytic plane, made at Level 1
        under bilinear: every post within 1 m of the plane."""
        lon, lat = cell_posts(45, 9, 1201, 1201)
        with self.subTest(source="offset grid"):
            d = 3 / 3600
            west, north = 9 - 0.37 * d - 2 * d, 46 + 0.61 * d + 2 * d
            columns, rows = 1206, 1206
            x = west + np.arange(columns) * d
            y = north - np.arange(rows) * d
            gx, gy = np.meshgrid(x, y)
            write_tif(self.path("off.tif"), 200 + 900 * (gx - 9) + 400 * (gy - 45), posts_transform(west, north, d, d))
            self.make("--level", "1", self.path("off.tif"))
            made, _ = read_cell(os.path.join(self.out, "e009/n45.dt1"))
            self.assertLessEqual(np.abs(made - (200 + 900 * (lon - 9) + 400 * (lat - 45))).max(), 1)
        with self.subTest(source="UTM 32N"):
            utm = osr.SpatialReference()
            utm.ImportFromEPSG(32632)
            geo = osr.SpatialReference()
            geo.ImportFromEPSG(4326)
            geo.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
            to_utm = osr.CoordinateTransformation(geo, utm)
            corners = np.array(to_utm.TransformPoints([(9, 45), (10, 45), (9, 46), (10, 46)]))
            step = 60.0
            e0, n1 = corners[:, 0].min() - 2000, corners[:, 1].max() + 2000
            columns = int((corners[:, 0].max() + 2000 - e0) / step)
            rows = int((n1 - corners[:, 1].min() + 2000) / step)
            e = e0 + (np.arange(columns) + 0.5) * step
            n = n1 - (np.arange(rows) + 0.5) * step
            ge, gn = np.meshgrid(e, n)

            def plane(east, north):
                return 300 + 0.01 * (east - 500000) + 0.004 * (north - 5000000)

            write_tif(self.path("utm.tif"), plane(ge, gn), (e0, step, 0, n1, 0, -step), utm.ExportToWkt())
            shutil_out = os.path.join(self.dir, "utm-out")
            result = run("-o", shutil_out, "-q", "--level", "1", self.path("utm.tif"))
            self.assertEqual(result.returncode, 0, result.stderr)
            made, meta = read_cell(os.path.join(shutil_out, "e009/n45.dt1"))
            posts = np.array(to_utm.TransformPoints(np.column_stack([lon.ravel(), lat.ravel()])))
            expected = plane(posts[:, 0], posts[:, 1]).reshape(made.shape)
            self.assertEqual(meta["DTED_PartialCellIndicator"], "00")
            self.assertLessEqual(np.abs(made - expected).max(), 1)

    def test_mosaics_come_back_whole_with_shared_edges_identical(self):
        heights = terrain(1201, 1201).astype(np.float32)
        d = 1 / 1200
        for pieces in (2, 4):
            with self.subTest(pieces=pieces):
                names = []
                halves = [(0, 601), (601, 1201)]
                rows_split = halves if pieces == 4 else [(0, 1201)]
                for r0, r1 in rows_split:
                    for c0, c1 in halves:
                        name = self.path("piece%d_%d.tif" % (r0, c0))
                        write_tif(name, heights[r0:r1, c0:c1], posts_transform(10 + c0 * d, 46 - r0 * d, d, d), nodata=VOID)
                        names.append(name)
                self.make("--force", *names)
                self.assertEqual(files_under(self.out), ["e010/n45.dt1"])
                made, meta = read_cell(os.path.join(self.out, "e010/n45.dt1"))
                np.testing.assert_array_equal(made, heights)

    def test_tile_sets_give_the_cells_gdals_mosaic_of_them_gives(self):
        """Tiles on one pixel grid are read tile by tile; GDAL's virtual mosaic
        of the same tiles, given as one source, is the oracle: the same cells
        to the byte, where tiles share edge rows that disagree (the later
        tile's data wins, its void lets the earlier one's show), at the seams
        between tiles, in either order, with a declared nodata."""
        d = 1 / 1200

        def srtm(south, west, seed, nodata=VOID, dtype=gdal.GDT_Int16):
            heights = terrain(1201, 1201).astype(np.float64) + seed
            heights[heights == VOID + seed] = nodata
            heights[0:2, 100:300] = nodata  # void in the shared north rows
            heights[500:520, -1] = nodata  # and on the shared east column
            name = self.path("t_%d_%d_%d_%d.tif" % (south, west, seed, dtype))
            write_tif(name, heights, posts_transform(west, south + 1, d, d), nodata=nodata, dtype=dtype)
            return name

        def copernicus(south, west):
            heights = terrain(1201, 1201).astype(np.float32)[:1200, :1200] + west
            heights[heights == VOID + west] = np.nan
            name = self.path("c_%d_%d.tif" % (south, west))
            write_tif(name, heights, posts_transform(west, south + 1, d, d))
            return name

        srtm_tiles = [srtm(s, w, 10 * (s - 45) + w - 10) for s in (45, 46) for w in (10, 11)]
        cases = [
            ("SRTM tiles sharing edges", srtm_tiles, ["--level", "1"]),
            ("the same in reverse order", srtm_tiles[::-1], ["--level", "1"]),
            ("Copernicus tiles", [copernicus(s, w) for s in (45, 46) for w in (10, 11)], ["--level", "1"]),
            ("SRTM tiles to Level 0, cubic", srtm_tiles, ["--level", "0", "--resampling", "cubic"]),
            ("Float32 tiles, declared nodata", [srtm(45, w, 0, -500, gdal.GDT_Float32) for w in (10, 11)],
             ["--level", "1", "--source-nodata", "700"]),
        ]
        for name, tiles, options in cases:
            with self.subTest(case=name):
                mosaic = self.path("mosaic.vrt")
                gdal.BuildVRT(mosaic, tiles, addAlpha=True).FlushCache()
                ours, theirs = self.path("tiles"), self.path("vrt")
                for out, sources in ((ours, tiles), (theirs, [mosaic])):
                    result = run("-o", out, "-q", "--force", "--compilation-date", "2601", *options, *sources)
                    self.assertEqual(result.returncode, 0, result.stderr)
                self.assertGreaterEqual(len(files_under(ours)), 2)
                self.assertEqual(files_under(ours), files_under(theirs))
                for cell in files_under(ours):
                    with open(os.path.join(ours, cell), "rb") as a, open(os.path.join(theirs, cell), "rb") as b:
                        self.assertEqual(a.read(), b.read(), cell)

    def test_tiles_of_different_data_types_each_give_their_cell(self):
        """GDAL's virtual mosaic leaves out a tile whose data type differs from
        the first one's; a tile set read tile by tile keeps it."""
        d = 1 / 1200
        names = []
        for west, dtype in ((10, gdal.GDT_Int16), (11, gdal.GDT_Float32)):
            names.append(self.path("typed_%d.tif" % west))
            write_tif(names[-1], terrain(1201, 1201), posts_transform(west, 46, d, d), nodata=VOID, dtype=dtype)
        self.make("--level", "1", *names)
        self.assertEqual(files_under(self.out), ["e010/n45.dt1", "e011/n45.dt1"])
        west, _ = read_cell(os.path.join(self.out, "e010/n45.dt1"))
        east, _ = read_cell(os.path.join(self.out, "e011/n45.dt1"))
        np.testing.assert_array_equal(east, terrain(1201, 1201))
        np.testing.assert_array_equal(west[:, :-1], terrain(1201, 1201)[:, :-1])
        np.testing.assert_array_equal(west[:, -1], east[:, 0])  # the shared column: the later tile's

    def test_tiles_holding_one_edge_each_take_the_other_from_the_neighbour(self):
        """Copernicus' manner: each tile holds its west column and north row,
        its east and south edges lie in the neighbours."""
        d = 1 / 1200
        whole = terrain(2401, 2401).astype(np.float32)  # 45..47 N, 10..12 E, rows north to south
        voids = whole == VOID
        whole[voids] = np.nan  # no nodata declared, as in Copernicus tiles

        def tile(south, west):
            r0, c0 = (47 - (south + 1)) * 1200, (west - 10) * 1200
            name = self.path("cop_%d_%d.tif" % (south, west))
            write_tif(name, whole[r0:r0 + 1200, c0:c0 + 1200], posts_transform(west, south + 1, d, d))
            return name

        tiles = [tile(s, w) for s in (45, 46) for w in (10, 11)]
        whole[voids] = VOID
        self.make(*tiles)
        cells = {(s, w): read_cell(os.path.join(self.out, "e%03d/n%02d.dt1" % (w, s)))[0]
                 for s in (45, 46) for w in (10, 11)}
        self.assertEqual(len(files_under(self.out)), 4)
        np.testing.assert_array_equal(cells[(45, 10)][:, -1], cells[(45, 11)][:, 0])
        np.testing.assert_array_equal(cells[(46, 10)][-1, :], cells[(45, 10)][0, :])
        np.testing.assert_array_equal(cells[(46, 10)][:1200, :], whole[:1200, :1201])
        # Alone, a tile leaves its east and south edges void and says so.
        alone = os.path.join(self.dir, "alone")
        result = run("-o", alone, "-q", tiles[2])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("every post on the south and east edge void", result.stderr)
        made, meta = read_cell(os.path.join(alone, "e010/n46.dt1"))
        self.assertTrue((made[:, -1] == VOID).all() and (made[-1, :] == VOID).all())
        np.testing.assert_array_equal(made[:-1, :-1], whole[:1200, :1200])
        self.assertEqual(meta["DTED_PartialCellIndicator"], "99")

    def test_voids_from_nan_nodata_and_outside_every_source(self):
        heights = terrain(121, 121).astype(np.float32)
        d = 1 / 120
        heights[50:52, 50:52] = 0  # real sea-level posts, never to be taken for a nodata that rounds to 0
        cases = {"NaN": (np.nan, None, gdal.GDT_Float32), "nodata": (-9999, -9999, gdal.GDT_Int16),
                 "tiny Float64 nodata": (1e-300, 1e-300, gdal.GDT_Float64)}
        for name, (marker, nodata, dtype) in cases.items():
            with self.subTest(void=name):
                source = heights.astype(np.float64)
                source[heights == VOID] = marker
                source[10:20, 30:40] = marker
                source = source[:, :80]  # the east third lies outside the source
                write_tif(self.path("v.tif"), source, posts_transform(10, 46, d, d), nodata=nodata, dtype=dtype)
                self.make("--force", "--level", "0", self.path("v.tif"))
                made, meta = read_cell(os.path.join(self.out, "e010/n45.dt0"))
                expected = heights.copy()
                expected[10:20, 30:40] = VOID
                expected[:, 80:] = VOID
                np.testing.assert_array_equal(made, expected)
                share = 100 * np.count_nonzero(expected != VOID) // expected.size
                self.assertEqual(meta["DTED_PartialCellIndicator"], "%02d" % share)

    def test_voids_keep_their_footprint_and_their_neighbours_only_real_heights(self):
        """Posts a quarter interval off the pixel centres, beside holes of 1,
        2 and 10 pixels: a post is void exactly where its nearest pixel is;
        any other whose kernel meets a void takes the mean of the real pixels
        of its bilinear square, their weights made whole again (cubic too)."""
        d = 1 / 120
        source = (np.arange(122 * 122, dtype=np.float32).reshape(122, 122) * 7) % 97
        for r, c, size in [(30, 30, 1), (60, 60, 2), (90, 20, 10)]:
            source[r:r + size, c:c + size] = np.nan
        # Pixel centres a quarter interval west and north of the posts: post
        # (r, c) lies among pixels r, r+1 and c, c+1, nearest to (r, c).
        write_tif(self.path("q.tif"), source, posts_transform(10 - d / 4, 46 + d / 4, d, d))
        weights = {0: 0.75, 1: 0.25}

        def renormalised(r, c):
            real = [(weights[a] * weights[b], source[r + a, c + b]) for a in (0, 1) for b in (0, 1)
                    if not np.isnan(source[r + a, c + b])]
            return sum(w * h for w, h in real) / sum(w for w, _ in real)

        for method in ("nearest", "bilinear", "cubic", "average"):
            with self.subTest(resampling=method):
                self.make("--force", "--level", "0", "--resampling", method, self.path("q.tif"))
                made, _ = read_cell(os.path.join(self.out, "e010/n45.dt0"))
                np.testing.assert_array_equal(made == VOID, np.isnan(source[:121, :121]))
                reach = 2 if method == "cubic" else 1
                for r in range(1, 120):
                    for c in range(1, 120):
                        square = source[r - reach + 1:r + reach + 1, c - reach + 1:c + reach + 1]
                        if np.isnan(source[r, c]) or not np.isnan(square).any():
                            continue
                        expected = source[r, c] if method == "nearest" else renormalised(r, c)
                        self.assertEqual(made[r, c], int(np.floor(expected + 0.5)), (method, r, c))

    def test_edge_posts_take_heights_alike_on_all_four_sides(self):
        """Pixels as areas with corners on the whole degrees: every post lies
        half a pixel off the centres, the edge posts half a pixel outside the
        outermost ones, on every side. One tile and a 2 x 2 mosaic of them
        leave no post void, and in the mosaic a post on a seam is made from
        the tiles on both sides of it, alike in both cells."""
        d = 1 / 120
        whole = terrain(240, 240).astype(np.float32)
        whole[whole == VOID] = 100

        def tile(south, west):
            r0, c0 = (47 - (south + 1)) * 120, (west - 10) * 120
            name = self.path("area_%d_%d.tif" % (south, west))
            write_tif(name, whole[r0:r0 + 120, c0:c0 + 120], (west, d, 0, south + 1, 0, -d))
            return name

        for tiles in ([tile(45, 10)], [tile(s, w) for s in (45, 46) for w in (10, 11)]):
            with self.subTest(tiles=len(tiles)):
                self.make("--force", "--level", "0", *tiles)
                cells = {}
                for name in files_under(self.out):
                    made, meta = read_cell(os.path.join(self.out, name))
                    self.assertEqual(np.count_nonzero(made == VOID), 0, name)
                    self.assertEqual(meta["DTED_PartialCellIndicator"], "00")
                    cells[name] = made
                if len(tiles) == 4:
                    np.testing.assert_array_equal(cells["e010/n45.dt0"][:, -1], cells["e011/n45.dt0"][:, 0])
                    np.testing.assert_array_equal(cells["e010/n46.dt0"][-1, :], cells["e010/n45.dt0"][0, :])
                    # 45.5 N 11 E lies where four pixels meet, two of each tile.
                    self.assertLessEqual(abs(cells["e010/n45.dt0"][60, -1] - whole[179:181, 119:121].mean()), 0.5)

    def test_heights_readers_take_for_others_are_refused_and_fill_values_declared(self):
        """Below -12000 m DTED readers start to take words for two's
        complement: GDAL reads -16001 back as -16767. Such a post fails the
        cell, named, unless --source-nodata declares it void; posts higher
        than any mountain are written and told."""
        d = 1 / 120
        cases = [  # (height at one post, options, exit status, height read back or None, words on stderr)
            (-16001, [], 1, None, ["below -12000 m", "--source-nodata", "45.500000 N"]),
            (-32000, [], 1, None, ["below -12000 m"]),
            (-32766, [], 1, None, ["below -12000 m"]),
            (-32000, ["--source-nodata", "-32000"], 0, VOID, []),
            (-12000, [], 0, -12000, []),
            (9500, [], 0, 9500, ["1 posts above 9000 m"]),
        ]
        for height, options, status, back, words in cases:
            with self.subTest(height=height, options=options):
                heights = np.full((121, 121), 250, dtype=np.float32)
                heights[60, 60] = height
                write_tif(self.path("deep.tif"), heights, posts_transform(10, 46, d, d))
                result = run("-o", self.out, "-q", "--force", "--level", "0", *options, self.path("deep.tif"))
                self.assertEqual(result.returncode, status, result.stderr)
                for word in words:
                    self.assertIn(word, result.stderr)
                cell = os.path.join(self.out, "e010/n45.dt0")
                if back is None:
                    self.assertFalse(os.path.exists(cell))
                    continue
                made, _ = read_cell(cell)
                self.assertEqual(made[60, 60], back)
                os.remove(cell)

    def test_the_first_source_holding_data_gives_each_post(self):
        """An SRTM-like tile with a hole and a flat filler of the same degree,
        in every order, coordinate system and resolution: the first source
        given that holds data at a post gives its height, a later one fills
        only what is void."""
        d = 1 / 120
        tile = terrain(121, 121).astype(np.float32)
        tile[tile == VOID] = 100
        tile[40:50, 40:50] = np.nan
        write_tif(self.path("tile.tif"), tile, posts_transform(10, 46, d, d))
        etrs89 = osr.SpatialReference()
        etrs89.ImportFromEPSG(4258)
        for crs in ("WGS 84", "ETRS89"):
            for spacing in (d, 2 * d):
                filler = np.full((int(round(1 / spacing)) + 1,) * 2, 500, dtype=np.float32)
                write_tif(self.path("filler.tif"), filler, posts_transform(10, 46, spacing, spacing),
                          wkt=etrs89.ExportToWkt() if crs == "ETRS89" else None)
                for first in ("tile", "filler"):
                    with self.subTest(crs=crs, filler_spacing=spacing, first=first):
                        order = ["tile.tif", "filler.tif"] if first == "tile" else ["filler.tif", "tile.tif"]
                        self.make("--force", "--level", "0", *map(self.path, order))
                        made, _ = read_cell(os.path.join(self.out, "e010/n45.dt0"))
                        self.assertEqual(made[45, 45], 500)  # void in the tile
                        self.assertEqual(made[20, 20], tile[20, 20] if first == "tile" else 500)

    def test_heights_become_egm96_heights_as_proj_makes_them(self):
        """A flat and a sloping source above the ellipsoid, above EGM96, above
        EGM2008 with and without a grid for it (a stand-in grid of 40 m where
        PROJ looks), and with the source's own datum overridden: every post
        within 0.1 m of PROJ's own transformation through GDAL, the DSI's
        vertical datum saying what the posts are, a refusal naming the grid."""
        d = 1 / 120
        lon, lat = cell_posts(45, 10, 121, 121)
        grids = self.path("grids")
        os.makedirs(grids)
        grid = gdal.GetDriverByName("GTX").Create(os.path.join(grids, "egm08_25.gtx"), 193, 193, 1, gdal.GDT_Float32)
        grid.SetGeoTransform((6 - 1 / 48, 1 / 24, 0, 50 + 1 / 48, 0, -1 / 24))
        grid.GetRasterBand(1).WriteArray(np.full((193, 193), 40, dtype=np.float32))
        grid = None
        with_grid = dict(os.environ, PROJ_DATA=grids + ":/usr/share/proj")
        surfaces = {"flat": np.full((121, 121), 500.0), "sloping": 300 + 2000 * (lon - 10) + 500 * (lat - 45)}

        def expected(crs, heights, search_paths):
            source, target = osr.SpatialReference(), osr.SpatialReference()
            source.SetFromUserInput(crs)
            target.SetFromUserInput("EPSG:4326+5773")
            for srs in (source, target):
                srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
            osr.SetPROJSearchPaths(search_paths)
            try:
                points = osr.CoordinateTransformation(source, target).TransformPoints(
                    np.column_stack([lon.ravel(), lat.ravel(), heights.ravel()]).tolist())
            finally:
                osr.SetPROJSearchPaths(["/usr/share/proj"])
            return np.array([p[2] for p in points]).reshape(heights.shape)

        cases = [  # (source CRS, options, grid present, oracle's source CRS or None for refused, DSI datum)
            ("EPSG:4979", [], False, "EPSG:4979", "MSL"),
            ("EPSG:4326+5773", [], False, "EPSG:4326+5773", "MSL"),
            ("EPSG:4326+3855", [], True, "EPSG:4326+3855", "MSL"),
            ("EPSG:4326+3855", [], False, None, None),
            ("EPSG:4326+3855", ["--keep-heights"], False, "EPSG:4326+5773", "E08"),
            ("EPSG:4326", ["--source-vertical-datum", "ellipsoid"], False, "EPSG:4979", "MSL"),
            ("EPSG:4979", ["--source-vertical-datum", "as-labelled"], False, "EPSG:4326+5773", "MSL"),
        ]
        for crs, options, grid_present, oracle, datum in cases:
            for name, heights in surfaces.items():
                with self.subTest(crs=crs, options=options, grid=grid_present, surface=name):
                    shutil.rmtree(self.out, ignore_errors=True)
                    srs = osr.SpatialReference()
                    srs.SetFromUserInput(crs)
                    write_tif(self.path("h.tif"), heights.astype(np.float32), posts_transform(10, 46, d, d),
                              wkt=srs.ExportToWkt())
                    result = subprocess.run(
                        [MAKE, "-o", self.out, "-q", "--level", "0", *options, self.path("h.tif")],
                        capture_output=True, text=True, env=with_grid if grid_present else None)
                    if oracle is None:
                        self.assertEqual(result.returncode, 1, result.stderr)
                        self.assertIn("us_nga_egm08_25.tif", result.stderr)
                        self.assertIn("--keep-heights", result.stderr)
                        self.assertEqual(files_under(self.out) if os.path.exists(self.out) else [], [])
                        continue
                    self.assertEqual(result.returncode, 0, result.stderr)
                    made, meta = read_cell(os.path.join(self.out, "e010/n45.dt0"))
                    want = expected(oracle, heights, [grids, "/usr/share/proj"] if grid_present else ["/usr/share/proj"])
                    self.assertLess(np.abs(made - want).max(), 0.5 + 0.1)  # rounding to whole metres, and 0.1 m
                    self.assertEqual(meta["DTED_VerticalDatum"], datum)

    def test_feet_become_metres(self):
        heights = np.full((121, 121), 1000.0, dtype=np.float32)
        write_tif(self.path("ft.tif"), heights, posts_transform(10, 46, 1 / 120, 1 / 120), unit="ft")
        self.make(self.path("ft.tif"))
        made, _ = read_cell(os.path.join(self.out, "e010/n45.dt0"))
        self.assertTrue((made == 305).all())

    def test_refusals_write_nothing(self):
        d = 1 / 120
        gt = posts_transform(10, 46, d, d)
        write_tif(self.path("plain.tif"), terrain(121, 121).astype(np.float32), None)
        crs_only = gdal.GetDriverByName("GTiff").Create(self.path("crs-only.tif"), 121, 121, 1, gdal.GDT_Float32)
        crs_only.SetProjection(wgs84())
        crs_only.GetRasterBand(1).WriteArray(terrain(121, 121).astype(np.float32))
        crs_only = None
        write_tif(self.path("bands.tif"), terrain(121, 121).astype(np.float32), gt, nodata=VOID, bands=2)
        with open(self.path("text.tif"), "w") as f:
            f.write("not a raster\n")
        local = 'LOCAL_CS["site grid",UNIT["metre",1],AXIS["X",EAST],AXIS["Y",NORTH]]'
        write_tif(self.path("local.tif"), terrain(121, 121).astype(np.float32), (0, 1, 0, 121, 0, -1), local)
        nan_origin = (float("nan"),) + gt[1:]
        write_tif(self.path("nan.tif"), terrain(121, 121).astype(np.float32), nan_origin, nodata=VOID)
        high = terrain(121, 121).astype(np.float32)
        high[5, 7] = 40000
        write_tif(self.path("high.tif"), high, gt, nodata=VOID)
        cases = [("plain.tif", "no geotransform and no coordinate reference system"),
                 ("crs-only.tif", "crs-only.tif: no geotransform\n"), ("bands.tif", "2 bands; choose one with --band"),
                 ("text.tif", "could not be read"), ("local.tif", "cannot be transformed to WGS 84"),
                 ("high.tif", "40000.0 m at 45.958333 N, 10.058333 E"),
                 ("nan.tif", "the geotransform holds a value that is not a finite number")]
        for name, reason in cases:
            with self.subTest(source=name):
                self.refused(self.path(name), reason)
        self.make("--band", "2", self.path("bands.tif"))

    def test_sources_reach_only_what_was_named(self):
        d = 1 / 120
        write_tif(self.path("tile.tif"), terrain(121, 121).astype(np.float32), posts_transform(10, 46, d, d),
                  nodata=VOID)
        gdal.BuildVRT(self.path("inside.vrt"), [self.path("tile.tif")]).FlushCache()
        os.makedirs(self.path("sub"))
        gdal.BuildVRT(self.path("sub/outside.vrt"), [self.path("tile.tif")]).FlushCache()
        with open(self.path("sub/outside.vrt")) as f:
            outside = f.read()
        self.assertIn('relativeToVRT="0">' + self.path("tile.tif") + "<", outside)
        with open(self.path("sub/disguised.tif"), "w") as f:  # GDAL reads a VRT by what it holds
            f.write(outside)
        remote = "/vsicurl/http://127.0.0.1:9/tile.tif"
        with open(self.path("remote.vrt"), "w") as f:
            f.write(outside.replace(self.path("tile.tif"), remote))
        with open(self.path("raw.vrt"), "w") as f:
            f.write('<VRTDataset rasterXSize="121" rasterYSize="121"><SRS>EPSG:4326</SRS>'
                    '<GeoTransform>9.99583, 0.008333, 0, 46.00417, 0, -0.008333</GeoTransform>'
                    '<VRTRasterBand dataType="Byte" band="1" subClass="VRTRawRasterBand">'
                    '<SourceFilename relativeToVRT="0">/etc/passwd</SourceFilename><ImageOffset>0</ImageOffset>'
                    '<PixelOffset>1</PixelOffset><LineOffset>121</LineOffset></VRTRasterBand></VRTDataset>')
        with open(self.path("raw.vrt")) as f:
            raw = f.read()
        with open(self.path("tile.tif"), "rb") as f:
            tile = f.read()
        inside = outside.replace('relativeToVRT="0">' + self.path("tile.tif"), 'relativeToVRT="1">tile.tif')
        escaping = outside.replace('relativeToVRT="0">' + self.path("tile.tif"), 'relativeToVRT="1">../../tile.tif')
        # A VRT read from inside an archive is held to its own folder there.
        with zipfile.ZipFile(self.path("vrts.zip"), "w") as z:
            for name, text in [("sub/outside.vrt", outside), ("sub/escaping.vrt", escaping), ("sub/raw.vrt", raw),
                               ("sub/remote.vrt", outside.replace(self.path("tile.tif"), remote)),
                               ("sub/inside.vrt", inside)]:
                z.writestr(name, text)
            z.writestr("sub/tile.tif", tile)
        with zipfile.ZipFile(self.path("lone.zip"), "w") as z:  # read through /vsizip/ when named as it is
            z.writestr("lone.vrt", outside)
        with tarfile.open(self.path("vrts.tar"), "w") as t:
            for name, text in [("sub/escaping.vrt", escaping.encode())]:
                entry = tarfile.TarInfo(name)
                entry.size = len(text)
                t.addfile(entry, io.BytesIO(text))
        with gzip.open(self.path("outside.vrt.gz"), "wb") as g:
            g.write(outside.encode())
        zipped = "/vsizip/" + self.path("vrts.zip") + "/sub/"
        cases = [(remote, "on the network; --allow-remote-sources opens it"),
                 (self.path("remote.vrt"), "references " + remote + ", on the network"),
                 (self.path("sub/outside.vrt"), "outside the VRT's own folder; --trust-vrt opens it"),
                 (self.path("sub/disguised.tif"), "outside the VRT's own folder"),
                 (self.path("raw.vrt"), "a raw band, which reads the bytes of any file"),
                 (zipped + "outside.vrt", "references " + self.path("tile.tif") + ", outside the VRT's own folder"),
                 (zipped + "escaping.vrt", "outside the VRT's own folder"),
                 (zipped + "raw.vrt", "a raw band"),
                 (zipped + "remote.vrt", "references " + remote + ", on the network"),
                 (self.path("lone.zip"), "outside the VRT's own folder"),
                 ("/vsitar/" + self.path("vrts.tar") + "/sub/escaping.vrt", "outside the VRT's own folder"),
                 ("/vsigzip/" + self.path("outside.vrt.gz"), "outside the VRT's own folder"),
                 (self.path("outside.vrt.gz"), "outside the VRT's own folder")]
        for source, reason in cases:
            with self.subTest(source=source):
                self.refused(source, reason)
        self.make(zipped + "inside.vrt")
        shutil.rmtree(self.out)
        self.make(self.path("inside.vrt"))
        self.make("--force", "--trust-vrt", self.path("sub/outside.vrt"))
        made, _ = read_cell(os.path.join(self.out, "e010/n45.dt0"))
        np.testing.assert_array_equal(made, terrain(121, 121))

    def test_running_out_of_memory_is_a_message_and_leaves_nothing(self):
        with open(MAKE, "rb") as program:
            if b"AddressSanitizer" in program.read():
                self.skipTest("AddressSanitizer keeps memory its own way")
        # Every allocation over 4 MB refused, as a system out of memory would.
        env = dict(os.environ, LD_PRELOAD=ALLOCATION_SHIM, HARLUNE_LARGEST_ALLOCATION=str(4 << 20))
        source = os.path.join(REAL, "n00_e006_3arc_v2.dt1")
        result = subprocess.run([MAKE, "-q", "-j", "1", "-o", self.out, "--level", "2", source],
                                capture_output=True, text=True, env=env)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("e006/n00.dt2: Not enough memory", result.stderr)
        self.assertNotIn("signal", result.stderr)
        self.assertEqual(files_under(self.out), [])

    def test_a_post_whose_footprint_outgrows_a_window_is_averaged_in_bands(self):
        """A VRT 6000 pixels across two posts' spacing: Average's footprint of
        one post is 9 million pixels, 36 MB read at once. With every
        allocation over 16 MB refused the cell is still made, and the post in
        the middle is the average of a plane over its footprint: the plane
        there."""
        with open(MAKE, "rb") as program:
            if b"AddressSanitizer" in program.read():
                self.skipTest("AddressSanitizer keeps memory its own way")
        posts, pixels, d = 61, 6000, 1 / 120
        west, north = 10.5 - d, 45.5 + d
        step = 2 * d / (posts - 1)
        rows, columns = np.mgrid[0:posts, 0:posts] / (posts - 1) * 2  # in posts' spacings
        write_tif(self.path("small.tif"), (1000 + 30 * columns - 20 * rows).astype(np.float32),
                  posts_transform(west, north, step, step))
        p = 2 * d / (pixels - 1)
        with open(self.path("fine.vrt"), "w") as f:
            f.write('<VRTDataset rasterXSize="%d" rasterYSize="%d"><SRS>EPSG:4326</SRS>'
                    '<GeoTransform>%r, %r, 0, %r, 0, %r</GeoTransform><VRTRasterBand dataType="Float32" band="1">'
                    '<SimpleSource><SourceFilename relativeToVRT="1">small.tif</SourceFilename>'
                    '<SourceBand>1</SourceBand><SrcRect xOff="0" yOff="0" xSize="%d" ySize="%d"/>'
                    '<DstRect xOff="0" yOff="0" xSize="%d" ySize="%d"/></SimpleSource></VRTRasterBand></VRTDataset>'
                    % (pixels, pixels, west - p / 2, p, north + p / 2, -p, posts, posts, pixels, pixels))
        env = dict(os.environ, LD_PRELOAD=ALLOCATION_SHIM, HARLUNE_LARGEST_ALLOCATION=str(16 << 20))
        result = subprocess.run([MAKE, "-q", "-j", "1", "-o", self.out, "--level", "0", "--resampling", "average",
                                 self.path("fine.vrt")], capture_output=True, text=True, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        made, _ = read_cell(os.path.join(self.out, "e010/n45.dt0"))
        self.assertLessEqual(abs(int(made[60, 60]) - (1000 + 30 - 20)), 1)

    def test_pixels_far_finer_than_a_post_give_the_post_they_hold(self):
        """A hostile geotransform's pixels of 1e-14 degrees: a post's
        footprint spans some 10^10 of them, more than the source holds."""
        write_tif(self.path("fine.tif"), np.full((4, 4), 100, np.float32), (10.5, 1e-14, 0, 45.5, 0, -1e-14))
        for method in ("nearest", "bilinear", "cubic", "average"):
            with self.subTest(resampling=method):
                self.make("--force", "--level", "0", "--resampling", method, self.path("fine.tif"))
                made, meta = read_cell(os.path.join(self.out, "e010/n45.dt0"))
                self.assertEqual(made[60, 60], 100)
                self.assertEqual(np.count_nonzero(made != VOID), 1)

    def test_usage_errors_are_one_line_and_where_the_help_is(self):
        for args in ([], ["-o"], ["--level", "3", "-o", self.out, "x.tif"], ["--shard", "2/2", "-o", self.out, "x.tif"]):
            with self.subTest(args=args):
                result = run(*args)
                lines = result.stderr.splitlines()
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(len(lines), 2, result.stderr)
                self.assertTrue(lines[0].startswith("harlune-make: "), result.stderr)
                self.assertEqual(lines[1], "Try 'harlune-make --help'.")

    def test_two_shards_make_the_tree_of_one_run(self):
        d = 1 / 120
        write_tif(self.path("wide.tif"), terrain(361, 241).astype(np.float32), posts_transform(10, 47, d, d), nodata=VOID)
        self.make(self.path("wide.tif"))
        whole = files_under(self.out)
        self.assertEqual(len(whole), 6)
        sharded = os.path.join(self.dir, "sharded")
        parts = []
        for k in (0, 1):
            result = run("-o", sharded, "-q", "--shard", "%d/2" % k, self.path("wide.tif"))
            self.assertEqual(result.returncode, 0, result.stderr)
            parts.append(len(files_under(sharded)))
        self.assertEqual(parts, [3, 6])
        self.assertEqual(files_under(sharded), whole)
        for name in whole:
            with open(os.path.join(self.out, name), "rb") as a, open(os.path.join(sharded, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        again = run("-o", sharded, "--skip-existing", "--shard", "1/2", self.path("wide.tif"))
        self.assertEqual(again.returncode, 0)
        self.assertIn("0 made in %s, 3 skipped, 0 failed" % sharded, again.stderr)
        self.assertEqual(sorted(os.listdir(os.path.join(sharded, ".harlune-journal"))),
                         ["shard-0000-of-0002.jsonl", "shard-0001-of-0002.jsonl"])

    def test_cells_without_data_are_told_apart_and_leave_no_folder(self):
        """Cells of --bounds the source does not reach: an empty event, counted
        without data (never skipped), no longitude folder made for them; a run
        that makes nothing says why and fails."""
        d = 1 / 120
        write_tif(self.path("one.tif"), np.full((121, 121), 250, dtype=np.float32), posts_transform(10, 46, d, d))
        cases = [  # (--bounds, options, exit status, cells made, words on stdout and stderr)
            (["10", "45", "12", "46"], [], 0, ["e010/n45.dt0"], ["1 made in %s, 1 without data, 0 failed"]),
            (["10", "45", "12", "46"], ["--progress-lines"], 0, ["e010/n45.dt0"], ["empty\t%s/e011/n45.dt0"]),
            (["10", "45", "12", "46"], ["--skip-existing"], 0, ["e010/n45.dt0"], ["0 skipped, 1 without data"]),
            (["20", "45", "21", "46"], [], 1, [], ["Nothing made: no cell holds source data"]),
        ]
        for bounds, options, status, cells, words in cases:
            with self.subTest(bounds=bounds, options=options):
                shutil.rmtree(self.out, ignore_errors=True)
                result = run("-o", self.out, "--level", "0", "--bounds", *bounds, *options, self.path("one.tif"))
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(files_under(self.out) if os.path.exists(self.out) else [], cells)
                self.assertFalse(os.path.exists(os.path.join(self.out, "e011")))
                for word in words:
                    self.assertIn(word % self.out if "%s" in word else word, result.stdout + result.stderr)

    def test_listing_names_the_cells_a_run_makes_and_makes_none(self):
        d = 1 / 120
        write_tif(self.path("wide.tif"), terrain(361, 241).astype(np.float32), posts_transform(10, 47, d, d), nodata=VOID)
        listed = run("--list-cells", "-o", self.out, "--level", "0", self.path("wide.tif"))
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertFalse(os.path.exists(self.out), "nothing written")
        self.make("--level", "0", self.path("wide.tif"))
        self.assertEqual(listed.stdout.splitlines(), files_under(self.out))
        shard = run("--list-cells", "--level", "0", "--shard", "1/2", self.path("wide.tif"))
        self.assertEqual(shard.stdout.splitlines(), files_under(self.out)[1::2], "no -o needed")

        with open(self.path("text.tif"), "w") as f:
            f.write("not a raster\n")
        refused = run("--list-cells", self.path("wide.tif"), self.path("text.tif"))
        self.assertEqual((refused.returncode, refused.stdout), (1, ""))
        self.assertIn(self.path("text.tif") + ": ", refused.stderr)

    def test_the_globe_wraps_round_the_antimeridian(self):
        """Longitudes past 180° are those west of Greenwich: a source across the
        antimeridian makes the cells on both sides, one east of 180° the cells
        west of Greenwich, one written from 180° W to 170° W the cells east; a
        projected one across it only the cells it covers."""
        d = 1 / 120
        heights = ((np.arange(121)[:, None] * 7 + np.arange(241)[None, :] * 3) % 2000).astype(np.float32)
        degrees, utm60 = osr.SpatialReference(), osr.SpatialReference()
        degrees.ImportFromEPSG(4326)
        utm60.ImportFromEPSG(32660)
        degrees.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
        to_utm = osr.CoordinateTransformation(degrees, utm60)
        (x0, y0, _), (x1, y1, _) = to_utm.TransformPoint(179.4, 45.6), to_utm.TransformPoint(180.6, 45.4)
        utm = (x0, (x1 - x0) / 240, 0, y0, 0, -(y0 - y1) / 120)
        cases = [  # (west edge of the source's posts, its transform, its CRS, the cells: (name, first source column))
            (179, posts_transform(179, 46, d, d), None, [("e179/n45.dt0", 0), ("w180/n45.dt0", 120)]),
            (190, posts_transform(190, 46, d, d), None, [("w170/n45.dt0", 0), ("w169/n45.dt0", 120)]),
            (-190, posts_transform(-190, 46, d, d), None, [("e170/n45.dt0", 0), ("e171/n45.dt0", 120)]),
            ("UTM", utm, utm60.ExportToWkt(), [("e179/n45.dt0", None), ("w180/n45.dt0", None)]),
        ]
        for west, transform, wkt, cells in cases:
            with self.subTest(west=west):
                shutil.rmtree(self.out, ignore_errors=True)
                write_tif(self.path("source.tif"), heights, transform, wkt=wkt)
                listed = run("--list-cells", "--level", "0", self.path("source.tif"))
                self.assertEqual((listed.returncode, sorted(listed.stdout.split())), (0, sorted(n for n, _ in cells)),
                                 listed.stderr)
                self.make("--level", "0", self.path("source.tif"))
                self.assertEqual(files_under(self.out), sorted(n for n, _ in cells))
                for name, column in cells:
                    made, _ = read_cell(os.path.join(self.out, name))
                    if column is None:
                        self.assertTrue((made != VOID).any(), name)
                    else:
                        np.testing.assert_array_equal(made, heights[:, column:column + 121], name)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
