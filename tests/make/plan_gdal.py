#!/usr/bin/python3
"""harlune-make split over machines: a plan written once, shards made from
it (--from-plan) byte for byte as runs without a plan make them, sources
changed since planning refused, the journals each shard keeps and
--status summing them. Sources are made here with GDAL, small.

Usage: plan_gdal.py HARLUNE_MAKE
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from osgeo import gdal, osr

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "conformance"))
from gdal_cells import VOID, terrain  # noqa: E402

gdal.UseExceptions()
MAKE = sys.argv[1]
D = 1 / 120  # 30" pixels: Level 0 sources
JOURNALS = ".harlune-journal"
# The options that decide the cells, given when planning and to runs without a plan.
DECIDING = ["--level", "0", "--compilation-date", "2601", "--producer", "PLANTEST", "--security", "C"]


def run(*args):
    return subprocess.run([MAKE, *map(str, args)], capture_output=True, text=True)


def write_tif(path, heights, transform, epsg=4326, nodata=VOID):
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(epsg)
    rows, columns = heights.shape
    ds = gdal.GetDriverByName("GTiff").Create(path, columns, rows, 1, gdal.GDT_Float32)
    ds.SetGeoTransform(transform)
    ds.SetProjection(srs.ExportToWkt())
    ds.GetRasterBand(1).SetNoDataValue(nodata)
    ds.GetRasterBand(1).WriteArray(heights)
    ds = None


def posts_transform(west, north):
    return (west - D / 2, D, 0, north + D / 2, 0, -D)


def cells_under(folder):
    """Every file under `folder` but the journals, with its bytes."""
    found = {}
    for root, folders, names in os.walk(folder):
        folders[:] = [f for f in folders if f != JOURNALS]
        for name in names:
            with open(os.path.join(root, name), "rb") as f:
                found[os.path.relpath(os.path.join(root, name), folder)] = f.read()
    return found


class PlanTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name
        self.out = self.path("out")
        self.plan = self.path("plan.jsonl")

    def tearDown(self):
        self.scratch.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def ok(self, *args):
        result = run(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def sources(self):
        """A mosaic of 3 x 2 cells with voids, a patch filling them that
        overlaps it (a group of its own, second in priority), and a UTM
        source (another coordinate system, another group)."""
        write_tif(self.path("wide.tif"), terrain(361, 241).astype(np.float32), posts_transform(10, 47))
        write_tif(self.path("patch.tif"), np.full((61, 61), 123, dtype=np.float32), posts_transform(11.2, 46.8))
        write_tif(self.path("utm.tif"), np.full((80, 80), 77, dtype=np.float32),
                  (560000, 1000, 0, 5180000, 0, -1000), epsg=32632)
        return [self.path(n) for n in ("wide.tif", "patch.tif", "utm.tif")]

    def test_shards_of_a_plan_make_what_runs_without_a_plan_make(self):
        """For each way of choosing cells and each shard count, the shards of
        one plan list the cells plan-less shards list and together make the
        tree one plan-less run makes, byte for byte; --status then counts
        every cell done."""
        sources = self.sources()
        choices = {"footprints": [], "bounds with empty cells": ["--bounds", "9", "44", "13", "48"]}
        for name, choice in choices.items():
            shutil.rmtree(self.path("whole"), ignore_errors=True)
            self.ok("-o", self.path("whole"), "-q", *DECIDING, *choice, *sources)
            whole = cells_under(self.path("whole"))
            self.assertGreater(len(whole), 4)
            self.ok("--plan", self.plan, "--force", *DECIDING, *choice, *sources)
            for shards in (1, 2, 3, 5):
                with self.subTest(choice=name, shards=shards):
                    out = self.path("sharded-%d" % shards)
                    shutil.rmtree(out, ignore_errors=True)
                    for k in range(shards):
                        shard = "%d/%d" % (k, shards)
                        planned = self.ok("--from-plan", self.plan, "--shard", shard, "--list-cells")
                        plainly = self.ok("--list-cells", *DECIDING, *choice, "--shard", shard, *sources)
                        self.assertEqual(planned.stdout, plainly.stdout)
                        result = run("--from-plan", self.plan, "--shard", shard, "-o", out, "-q", "-j", "2")
                        self.assertIn(result.returncode, (0, 1), result.stderr)
                    self.assertEqual(cells_under(out), whole)
                    status = run("--status", out)
                    self.assertEqual(status.returncode, 0, status.stdout + status.stderr)
                    self.assertRegex(status.stdout, r"^\d+ made, \d+ without data, 0 failed, 0 to go\n$")
            self.assertFalse(os.path.exists(os.path.join(self.path("whole"), JOURNALS)),
                             "a run without --shard or a plan keeps no journal")

    def test_a_shard_opens_only_the_sources_of_its_cells(self):
        """Three sources in three cells, each cell its own shard: the system
        calls of a shard name its source and no other."""
        sources = []
        for i, west in enumerate((10, 20, 30)):
            sources.append(self.path("s%d.tif" % i))
            write_tif(sources[-1], np.full((121, 121), 100 + i, dtype=np.float32), posts_transform(west, 46))
        self.ok("--plan", self.plan, *DECIDING, *sources)
        for k in range(3):
            with self.subTest(shard=k):
                trace = subprocess.run(["strace", "-f", "-e", "trace=file", MAKE, "--from-plan", self.plan,
                                        "--shard", "%d/3" % k, "-o", self.out, "-q"], capture_output=True, text=True)
                self.assertEqual(trace.returncode, 0, trace.stderr[-2000:])
                for i, source in enumerate(sources):
                    self.assertEqual(source in trace.stderr, i == k, source)

    def test_sources_changed_since_planning_are_refused(self):
        """A source of the shard's cells whose time or size is not the plan's
        is refused by name and nothing is made; a shard that does not need it
        makes its cells."""
        a, b = self.path("a.tif"), self.path("b.tif")
        write_tif(a, np.full((121, 121), 10, dtype=np.float32), posts_transform(10, 46))
        write_tif(b, np.full((121, 121), 20, dtype=np.float32), posts_transform(20, 46))
        self.ok("--plan", self.plan, *DECIDING, a, b)
        changes = {
            "touched": lambda: os.utime(b, (os.stat(b).st_atime, os.stat(b).st_mtime + 60)),
            "rewritten larger": lambda: write_tif(b, np.full((241, 121), 20, dtype=np.float32), posts_transform(20, 47)),
            "removed": lambda: os.remove(b),
        }
        for name, change in changes.items():
            with self.subTest(change=name):
                write_tif(b, np.full((121, 121), 20, dtype=np.float32), posts_transform(20, 46))
                self.ok("--plan", self.plan, "--force", *DECIDING, a, b)
                change()
                shutil.rmtree(self.out, ignore_errors=True)
                refused = run("--from-plan", self.plan, "--shard", "1/2", "-o", self.out, "-q")
                self.assertEqual(refused.returncode, 1, refused.stderr)
                self.assertIn(b + ": Source changed since planning", refused.stderr)
                self.assertEqual(cells_under(self.out), {})
                self.ok("--from-plan", self.plan, "--shard", "0/2", "-o", self.out, "-q")
                self.assertEqual(list(cells_under(self.out)), ["e010/n45.dt0"])

    def test_planning_refuses_as_a_run_does_and_writes_nothing(self):
        write_tif(self.path("a.tif"), np.full((121, 121), 10, dtype=np.float32), posts_transform(10, 46))
        with open(self.path("text.tif"), "w") as f:
            f.write("not a raster\n")
        plainly = run("-o", self.out, *DECIDING, self.path("a.tif"), self.path("text.tif"))
        planned = run("--plan", self.plan, *DECIDING, self.path("a.tif"), self.path("text.tif"))
        self.assertEqual((planned.returncode, plainly.returncode), (1, 1))
        refusal = [line for line in plainly.stderr.splitlines() if "text.tif" in line]
        self.assertEqual([line for line in planned.stderr.splitlines() if "text.tif" in line], refusal)
        self.assertFalse(os.path.exists(self.plan))
        self.ok("--plan", self.plan, *DECIDING, self.path("a.tif"))
        again = run("--plan", self.plan, *DECIDING, self.path("a.tif"))
        self.assertEqual(again.returncode, 1)
        self.assertIn("Output file exists; use --force", again.stderr)

    def test_options_that_do_not_belong_are_usage_errors(self):
        cases = [
            ["--from-plan", "p", "-o", "out", "--level", "1"],
            ["--from-plan", "p", "-o", "out", "--security", "S"],
            ["--from-plan", "p", "-o", "out", "x.tif"],
            ["--from-plan", "p"],
            ["--plan", "p", "-o", "out", "x.tif"],
            ["--plan", "p", "--shard", "0/2", "x.tif"],
            ["--plan", "p", "--from-plan", "q", "x.tif"],
            ["--plan", "p"],
            ["--status", "out", "-q"],
            ["--status", "out", "x.tif"],
        ]
        for args in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.startswith("harlune-make: "), result.stderr)

    def test_a_plan_whose_options_do_not_parse_is_refused(self):
        write_tif(self.path("a.tif"), np.full((121, 121), 10, dtype=np.float32), posts_transform(10, 46))
        self.ok("--plan", self.plan, *DECIDING, self.path("a.tif"))
        with open(self.plan) as f:
            lines = f.read().splitlines()
        for options in (["--level", "7"], ["--force"], ["x.tif"], ["--security"]):
            with self.subTest(options=options):
                header = json.loads(lines[0])
                header["options"] = options
                with open(self.plan, "w") as f:
                    f.write("\n".join([json.dumps(header)] + lines[1:]) + "\n")
                result = run("--from-plan", self.plan, "-o", self.out, "-q")
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(self.plan + ": Plan cannot be used", result.stderr)
                self.assertFalse(os.path.exists(self.out))

    def test_status_sums_the_journals_and_a_rerun_clears_a_failure(self):
        """Four cells in two shards, one shard run and one of its cells
        failing (a file in its place): made, failed and to go counted, the
        failure listed; the other shard and a rerun with --skip-existing
        leave every cell done."""
        write_tif(self.path("a.tif"), np.full((121, 481), 10, dtype=np.float32), posts_transform(10, 46))
        self.ok("--plan", self.plan, *DECIDING, self.path("a.tif"))
        blocker = os.path.join(self.out, "e012", "n45.dt0")
        os.makedirs(os.path.dirname(blocker))
        with open(blocker, "w") as f:
            f.write("in the way\n")
        steps = [  # (shard, options, whether to remove the blocker first, exit status, status's lines and status)
            ("0/2", [], False, 1, ["1 made, 0 without data, 1 failed, 2 to go",
                                   "e012/n45.dt0: Output file exists; use --force to replace it " + blocker], 1),
            ("1/2", [], False, 0, ["3 made, 0 without data, 1 failed, 0 to go",
                                   "e012/n45.dt0: Output file exists; use --force to replace it " + blocker], 1),
            ("0/2", ["--skip-existing"], True, 0, ["4 made, 0 without data, 0 failed, 0 to go"], 0),
        ]
        for shard, options, unblock, made, lines, done in steps:
            with self.subTest(shard=shard, unblock=unblock):
                if unblock:
                    os.remove(blocker)
                result = run("--from-plan", self.plan, "--shard", shard, "-o", self.out, "-q", *options)
                self.assertEqual(result.returncode, made, result.stderr)
                status = run("--status", self.out)
                self.assertEqual(status.stdout.splitlines(), lines)
                self.assertEqual(status.returncode, done)
        journals = sorted(os.listdir(os.path.join(self.out, JOURNALS)))
        self.assertEqual(journals, ["shard-0000-of-0002.jsonl", "shard-0001-of-0002.jsonl"])
        with open(os.path.join(self.out, JOURNALS, journals[0])) as f:
            events = [json.loads(line) for line in f]
        runs = [[]]
        for event in events[1:]:
            runs[-1:] = [runs[-1], []] if "run" in event else [runs[-1] + [(event["cell"], event["event"])]]
        self.assertEqual([sorted(r) for r in runs], [[("e010/n45.dt0", "made"), ("e012/n45.dt0", "failed")],
                                                     [("e010/n45.dt0", "skipped"), ("e012/n45.dt0", "made")]])

    def test_status_says_when_journals_cannot_be_summed(self):
        write_tif(self.path("a.tif"), np.full((121, 241), 10, dtype=np.float32), posts_transform(10, 46))
        write_tif(self.path("b.tif"), np.full((121, 121), 10, dtype=np.float32), posts_transform(30, 46))
        journals = os.path.join(self.out, JOURNALS)
        nothing = run("--status", self.out)
        self.assertEqual(nothing.returncode, 3, nothing.stderr)
        self.assertIn("no journal", nothing.stderr)
        self.ok("-o", self.out, "-q", "--shard", "0/2", *DECIDING, self.path("a.tif"))
        self.assertEqual(run("--status", self.out).stdout, "1 made, 0 without data, 0 failed, 1 to go\n")
        self.ok("-o", self.out, "-q", "--shard", "0/3", "--skip-existing", *DECIDING, self.path("a.tif"))
        self.assertEqual(run("--status", self.out).returncode, 1, "other shard counts over the same cells sum")
        self.ok("-o", self.out, "-q", "--shard", "1/2", *DECIDING, self.path("a.tif"), self.path("b.tif"))
        other = run("--status", self.out)
        self.assertEqual(other.returncode, 3)
        self.assertIn("journals of two runs cannot be summed", other.stderr)
        shutil.rmtree(journals)
        self.ok("-o", self.out, "-q", "--shard", "0/2", "--force", *DECIDING, self.path("a.tif"))
        journal = os.path.join(journals, "shard-0000-of-0002.jsonl")
        with open(journal, "a") as f:
            f.write('{"cell":"e011/n46.dt0","event":"ma')
        self.assertEqual(run("--status", self.out).returncode, 1, "a last line cut short is left out")
        with open(journal, "a") as f:
            f.write('de"}\nnot json\n')
        damaged = run("--status", self.out)
        self.assertEqual(damaged.returncode, 3)
        self.assertIn(journal + ": line", damaged.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
