#!/usr/bin/python3
"""GDAL as an independent reader of what harlune-info reports: cells of
every level and latitude zone written by GDAL's own DTED driver, and the
real producers' cells. Heights must equal `gdalinfo -stats` (nodata left
out), header fields the file's own bytes; a damaged and a labelled cell are
reported as such; pictures come out at one pixel per post.

Usage: info_gdal.py HARLUNE_INFO REAL_CELLS_FOLDER
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from osgeo import gdal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "conformance"))
from gdal_cells import VOID, terrain, write_heights  # noqa: E402

gdal.UseExceptions()


def legend_height(map_width):
    """The legend band below a map: 38 rows, twice that from 750 pixels of
    width, three times from 1250, four times from 1750 on."""
    return 38 * min(4, max(1, (map_width + 250) // 500))


# (level, south-west latitude, longitude, longitude lines, zone): every level,
# every zone, both hemispheres.
CELLS = [
    (0, 45, 10, 121, 1),
    (0, -86, -170, 21, 5),
    (1, 55, -3, 601, 2),
    (1, -77, 120, 301, 4),
    (2, 72, 20, 1201, 3),
    (2, -1, -60, 3601, 1),
]
POINTS = {0: 121, 1: 1201, 2: 3601}

# Header fields as (JSON key, offset in the file, width), from the format's
# published layout.
HEADER_FIELDS = [
    ("uhl_security_code", 32, 3),
    ("security_code", 83, 1),
    ("level_designator", 139, 5),
    ("edition", 167, 2),
    ("merge_version", 169, 1),
    ("maintenance_date", 170, 4),
    ("merge_date", 174, 4),
    ("producer", 182, 8),
    ("product_specification", 206, 9),
    ("product_specification_date", 217, 4),
    ("vertical_datum", 221, 3),
    ("horizontal_datum", 224, 5),
    ("compilation_date", 239, 4),
    ("partial_cell", 369, 2),
]
DATA_START = 3428


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def run_info(info, *args):
    return subprocess.run([info, *args], capture_output=True, text=True)


def reports(info, *args):
    run = run_info(info, "--json", *args)
    return run, {r["path"]: r for r in map(json.loads, run.stdout.splitlines())}


def gdal_figures(path):
    """Minimum, maximum, mean and void count, as GDAL reads the cell."""
    # No .aux.xml beside the cell: the real ones live in the source tree.
    env = dict(os.environ, GDAL_PAM_ENABLED="NO")
    stats = json.loads(subprocess.run(["gdalinfo", "-json", "-stats", path], capture_output=True, text=True,
                                      check=True, env=env).stdout)["bands"][0]
    ds = gdal.Open(path)
    voids = int((ds.GetRasterBand(1).ReadAsArray() == VOID).sum())
    return stats["minimum"], stats["maximum"], stats["mean"], voids, ds


def check_against_gdal(path, r):
    minimum, maximum, mean, voids, ds = gdal_figures(path)
    name = os.path.basename(path)
    check(r["readable"] and r["sound"], "%s: %r" % (name, r))
    e = r["elevation"]
    check((e["minimum"], e["maximum"]) == (minimum, maximum), "%s: range %r, GDAL %r" % (name, e, (minimum, maximum)))
    check(abs(e["mean"] - mean) <= 0.0005,  # gdalinfo rounds the mean to three places
          "%s: mean %r, GDAL %r" % (name, e["mean"], mean))
    check(r["void_posts"] == voids, "%s: %d voids, GDAL %d" % (name, r["void_posts"], voids))
    check((r["longitude_lines"], r["latitude_points"]) == (ds.RasterXSize, ds.RasterYSize), name + ": size")
    check(r["level_designator"] == ds.GetMetadataItem("DTED_NimaDesignator"), name + ": level designator")
    gt = ds.GetGeoTransform()
    check(abs(r["longitude_interval_arcsec"] / 3600 - gt[1]) < 1e-9, name + ": longitude interval")
    check(abs(r["latitude_interval_arcsec"] / 3600 + gt[5]) < 1e-9, name + ": latitude interval")
    west = gt[0] + gt[1] / 2
    south = gt[3] + gt[5] / 2 + gt[5] * (ds.RasterYSize - 1)
    check(abs(r["origin_longitude"] - west) < 1e-6 and abs(r["origin_latitude"] - south) < 1e-6,
          "%s: origin %r %r, GDAL %r %r" % (name, r["origin_latitude"], r["origin_longitude"], south, west))


def check_header_bytes(path, r, skip=0):
    with open(path, "rb") as f:
        header = f.read(skip + DATA_START)[skip:]
    for key, offset, width in HEADER_FIELDS:
        expected = header[offset:offset + width].decode("latin-1").rstrip(" \0")  # padding
        check(r[key] == expected, "%s: %s %r, bytes %r" % (os.path.basename(path), key, r[key], expected))


def check_generated_cells(info, folder):
    paths = []
    for i, (level, lat, lon, lines, zone) in enumerate(CELLS):
        # Names in mixed case: the folder search takes DT0, dt1, Dt2 alike.
        name = "cell%d.%s" % (i, ("DT%d" if i % 2 else "dt%d") % level)
        path = os.path.join(folder, "cells", "level%d" % level, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_heights(path, lat, lon, terrain(lines, POINTS[level]))
        paths.append((path, level, zone))
    run, found = reports(info, os.path.join(folder, "cells"))
    check(run.returncode == 0, "exit %d: %s" % (run.returncode, run.stderr))
    check(sorted(found) == sorted(p for p, _, _ in paths), "cells found: %r" % sorted(found))
    for path, level, zone in paths:
        r = found[path]
        check(r["level"] == level and r["counts_fit_level"], "%s: level %r" % (path, r["level"]))
        check(r["latitude_zone"] == zone, "%s: zone %r, expected %d" % (path, r["latitude_zone"], zone))
        check(r["damaged_records"] == 0 and r["tape_labels"] == 0, path)
        check_against_gdal(path, r)
        check_header_bytes(path, r)
    print("%d GDAL-made cells of levels 0-2, zones 1-5: figures and header fields agree" % len(paths))
    return paths[2][0]  # a Level 1 cell for the cases below


def check_real_cells(info, real):
    for name in sorted(os.listdir(real)):
        if name.lower().endswith(("dt0", "dt1", "dt2")):
            path = os.path.join(real, name)
            run, found = reports(info, path)
            check(run.returncode == 0, "%s: exit %d" % (name, run.returncode))
            check_against_gdal(path, found[path])
            check_header_bytes(path, found[path])
            print("real cell %s: figures and header fields agree" % name)


def record_length(points):
    return 12 + 2 * points


def check_damaged_cell(info, folder, sound_path):
    damaged = os.path.join(folder, "damaged.dt1")
    shutil.copy(sound_path, damaged)
    with open(damaged, "r+b") as f:
        at = DATA_START + 5 * record_length(1201) + 8 + 100  # a post of record 5
        f.seek(at)
        byte = f.read(1)[0]
        f.seek(at)
        f.write(bytes([byte ^ 0x04]))
    run, found = reports(info, damaged)
    r = found[damaged]
    check(run.returncode == 1, "damaged cell: exit %d" % run.returncode)
    check(not r["sound"] and r["damaged_records"] == 1 and r["first_damaged"][0]["record"] == 5, "damaged: %r" % r)
    text = run_info(info, damaged)
    check(text.returncode == 1 and "1 damaged record: record 5: checksum" in text.stdout, text.stdout)
    print("damaged cell: reported, exit 1")


def check_labelled_cell(info, folder, sound_path):
    labelled = os.path.join(folder, "labelled.dt1")
    with open(sound_path, "rb") as f:
        cell = f.read()
    labels = b"VOL1".ljust(80) + b"HDR1".ljust(80)
    with open(labelled, "wb") as f:
        f.write(labels + cell)
    _, plain = reports(info, sound_path)
    run, found = reports(info, labelled)
    r = found[labelled]
    check(run.returncode == 0 and r["sound"] and r["tape_labels"] == 2, "labelled: %r" % r)
    check(r["elevation"] == plain[sound_path]["elevation"], "labelled: heights differ from the unlabelled cell")
    check_header_bytes(labelled, r, skip=len(labels))
    print("labelled cell: two tape labels reported, figures unchanged")


def check_pictures_and_failures(info, folder, sound_path):
    pictures = os.path.join(folder, "pictures")
    run, found = reports(info, "--png-dir", pictures, os.path.join(folder, "cells"))
    check(run.returncode == 0, run.stderr)
    for path, r in found.items():
        png = gdal.Open(r["picture"])
        check(png.RasterXSize >= r["longitude_lines"], "%s: picture width %d" % (path, png.RasterXSize))
        check(png.RasterYSize == r["latitude_points"] + legend_height(r["longitude_lines"]), "%s: picture height" % path)
    check(os.path.exists(os.path.join(pictures, "cells", "level1", "cell2.dt1.png")), "pictures keep the folder's layout")
    twin = os.path.join(folder, "twin", os.path.basename(sound_path))
    os.makedirs(os.path.dirname(twin))
    shutil.copy(sound_path, twin)
    run, found = reports(info, "--png-dir", pictures, sound_path, twin)
    check(run.returncode == 1 and "picture_error" in found[twin] and "picture_error" not in found[sound_path],
          "two cells of one name: %r" % found[twin])

    missing = os.path.join(folder, "missing.dt1")
    run, found = reports(info, sound_path, missing)
    check(run.returncode == 1 and found[sound_path]["readable"], "one unreadable cell: exit %d" % run.returncode)
    check(found[missing] == {"path": missing, "readable": False, "error": "File could not be opened",
                             "detail": missing + ": No such file or directory"}, "%r" % found[missing])
    check("File could not be opened" in run.stderr and missing in run.stderr, run.stderr)
    # A name with a line break and a byte that is not UTF-8 still gives one
    # line of valid JSON: the byte as U+FFFD, and the name's bytes beside.
    odd = os.path.join(folder, "odd\nname").encode() + b"\xff.dt1"
    run = subprocess.run([info, "--json", odd], capture_output=True)
    lines = run.stdout.decode("utf-8").splitlines()
    check(len(lines) == 1, "odd name: %r" % run.stdout)
    report = json.loads(lines[0])
    check(report["path"] == odd.decode("utf-8", "replace") and bytes.fromhex(report["path_bytes"]) == odd,
          "odd name: %r" % run.stdout)
    check(b"odd\\nname\\xff.dt1" in run.stderr, "odd name escaped on stderr: %r" % run.stderr)
    for args in ([], ["--png", "a.png", "--png-dir", "b", sound_path], ["--size", "100", sound_path],
                 ["--range", "0", "100", sound_path], ["--world-file", sound_path],
                 ["--png", "a.png", "--range", "100", "0", sound_path],
                 ["--png", "a.png", "--range", "low", sound_path],
                 ["--png", "a.png", "--range", "shared", "--range", "shared", sound_path],
                 ["--png", "a.png", os.path.join(folder, "cells")], ["--size", "9", "--png", "a.png", sound_path]):
        run = run_info(info, *args)
        lines = run.stderr.splitlines()
        check(run.returncode == 2 and len(lines) == 2 and lines[0].startswith("harlune-info: ")
              and lines[1] == "Try 'harlune-info --help'.", "usage error %r: exit %d, %r" % (args, run.returncode, run.stderr))
    version = run_info(info, "--version")
    check(version.returncode == 0 and version.stdout == "harlune-info 1.1.0\n", version.stdout)
    print("pictures, unreadable cells, usage errors and --version as documented")


def check_placed_pictures(info, folder):
    """With --world-file GDAL places each picture's map where it reads the cell,
    in WGS 84 (the colours of --range are checked in picture_test.cpp)."""
    pictures = os.path.join(folder, "placed")
    cells = os.path.join(folder, "cells")
    run, found = reports(info, "--png-dir", pictures, "--size", "200", "--range", "shared", "--world-file", cells)
    check(run.returncode == 0, run.stderr)
    lowest = min(r["elevation"]["minimum"] for r in found.values())
    highest = max(r["elevation"]["maximum"] for r in found.values())
    for path, r in found.items():
        cell = gdal.Open(path)
        png = gdal.Open(r["picture"])
        cgt, pgt = cell.GetGeoTransform(), png.GetGeoTransform()
        # The map's longer side is the --size; the legend band lies below it.
        lines, points = r["longitude_lines"], r["latitude_points"]
        map_width = 200 if lines >= points else round(200 * lines / points)
        map_height = png.RasterYSize - legend_height(map_width)
        check(abs(pgt[0] - cgt[0]) < 1e-9 and abs(pgt[3] - cgt[3]) < 1e-9,
              "%s: picture origin %r, cell %r" % (path, pgt, cgt))
        check(abs(pgt[1] * map_width - cgt[1] * cell.RasterXSize) < 1e-9 and
              abs(pgt[5] * map_height - cgt[5] * cell.RasterYSize) < 1e-9,
              "%s: picture extent %r, cell %r" % (path, pgt, cgt))
        check(png.GetSpatialRef().GetAuthorityCode(None) == "4326", "%s: WGS 84" % path)
    print("world files place every picture as GDAL places its cell, across %d to %d m" % (lowest, highest))


def main():
    info, real = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        sound_path = check_generated_cells(info, folder)
        check_real_cells(info, real)
        check_damaged_cell(info, folder, sound_path)
        check_labelled_cell(info, folder, sound_path)
        check_pictures_and_failures(info, folder, sound_path)
        check_placed_pictures(info, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
