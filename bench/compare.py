#!/usr/bin/python3
"""harlune-convert beside the least any program writing the same outputs can
take, in the three situations users meet: a new output file; replacing the
output written a moment before (its pages still dirty); replacing an older
output already flushed to disk. The floor is `cp` to a new file, and for
replacing, `cp` to a temporary name then `mv` over the old file, which is how
a careful program replaces a file. One zone-I Level 1 cell made by GDAL, and
a batch of 32 with two workers beside two such chains of copies running at
once; then the post-aligned gdalwarp equivalent of one cell. Besides, new
outputs of the other level pairs users meet (zone II, Level 0 to 2, and a
thinning from Level 2 to 1, whose floor is `cat` of the 26 MB input and a
`cp` of the output), and `harlune-info` of a Level 2 cell beside `cat` of it.

Rounds are interleaved (every command once per round, the order turned
around every other round) so that all see the same machine; each run is
prepared outside its time: outputs removed, the disk flushed, old outputs
put in place (and flushed, for the third case). Programs are started without
a shell. Peak memory is GNU time's maximum resident set size, for the
largest process of a run, measured in runs of their own. Prints a Markdown
table for docs/benchmarks.md.

Usage: compare.py HARLUNE_CONVERT HARLUNE_INFO [ROUNDS]
"""
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from osgeo import gdal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "conformance"))
from gdal_cells import VOID, ZONES, write_cell  # noqa: E402

gdal.UseExceptions()
LAT, LON, _ = ZONES["I"]
HALF_LEVEL2_INTERVAL = 0.5 / 3600
BATCH_CELLS = 32
WORKERS = 2
TARGET_FLOOR_RATIO = 1.3
TARGET_BATCH_RATIO = 1.1
TARGET_INFO_RATIO = 2.0
TARGET_GDALWARP_SPEEDUP = 20.0
TARGET_PEAK_MIB = 8.0
NEW, JUST_WRITTEN, FLUSHED = "new output", "replacing the output written just before", \
    "replacing an older output flushed to disk"
CP, MV, CAT, TIME = shutil.which("cp"), shutil.which("mv"), shutil.which("cat"), "/usr/bin/time"


class Job:
    """What one timed run does: chains of commands, the chains started at
    once and the commands of each one after another; and how to put its
    outputs in the state of a case beforehand."""

    def __init__(self, chains, outputs, old_outputs, empty_folders=()):
        self.chains = chains
        self.outputs = outputs              # files and folders the run writes
        self.old_outputs = old_outputs      # (copy of, path) put in place before replacing
        self.empty_folders = empty_folders  # made afresh before each run

    def prepare(self, case):
        for path in self.outputs + list(self.empty_folders):
            clear(path)
        for path in self.empty_folders:
            os.makedirs(path)
        os.sync()
        if case == NEW:
            return
        for original, path in self.old_outputs:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copyfile(original, path)
        if case == FLUSHED:
            os.sync()


def clear(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def run_chains(chains, log):
    """Wall-clock seconds from starting the first command of every chain to
    the end of the last one."""
    files = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
             (os.POSIX_SPAWN_OPEN, 2, log, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)]
    running = {}

    def start(chain, step):
        command = chain[step]
        running[os.posix_spawn(command[0], command, os.environ, file_actions=files)] = (chain, step)

    clear(log)
    begin = time.perf_counter()
    for chain in chains:
        start(chain, 0)
    while running:
        pid, status = os.wait()
        chain, step = running.pop(pid)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit("failed: %s\n%s" % (" ".join(chain[step]), open(log).read()))
        if step + 1 < len(chain):
            start(chain, step + 1)
    return time.perf_counter() - begin


def peak_memory(job, case, folder):
    """MiB: the largest maximum resident set size of any process of the job."""
    job.prepare(case)
    logs = []

    def timed(command):
        logs.append(os.path.join(folder, "time%d.log" % len(logs)))
        return [TIME, "-f", "%M", "-o", logs[-1]] + command

    run_chains([[timed(command) for command in chain] for chain in job.chains], os.path.join(folder, "stderr.log"))
    return max(int(open(log).read().split()[-1]) for log in logs) / 1024


class Comparison:
    """One measured row: a job of harlune-convert and the job it is set
    against, in one case."""

    def __init__(self, label, case, ours, floor, floor_name, target=TARGET_FLOOR_RATIO):
        self.label, self.case, self.floor_name, self.target = label, case, floor_name, target
        self.jobs = {"ours": ours, "floor": floor}
        self.times = {"ours": [], "floor": []}
        self.peaks = {}

    def measure_memory(self, folder):
        for side, job in self.jobs.items():
            self.peaks[side] = peak_memory(job, self.case, folder)

    def round(self, turned, folder):
        for side in (("floor", "ours") if turned else ("ours", "floor")):
            job = self.jobs[side]
            job.prepare(self.case)
            self.times[side].append(run_chains(job.chains, os.path.join(folder, "stderr.log")))

    def seconds(self, side):
        return statistics.median(self.times[side]), min(self.times[side])


def floor_commands(source, target, case):
    """The least a careful program writing `target` does: a copy, and when
    replacing, a copy under a temporary name moved over the old file."""
    if case == NEW:
        return [[CP, source, target]]
    return [[CP, source, target + ".tmp"], [MV, "-f", target + ".tmp", target]]


def force(case):
    return [] if case == NEW else ["--force"]


def floor_name(case):
    return "`cp`" if case == NEW else "`cp` + `mv`"


def single_cell(converter, folder):
    """The comparisons of one cell, and the paths the gdalwarp check needs."""
    source = os.path.join(folder, "n45.dt1")
    write_cell(source, 1, "I")
    reference = os.path.join(folder, "reference.dt2")
    run_chains([[[converter, source, reference]]], os.path.join(folder, "stderr.log"))
    ours, floor = os.path.join(folder, "harlune.dt2"), os.path.join(folder, "copy.dt2")
    rows = [Comparison("one cell", case,
                       Job([[[converter] + force(case) + [source, ours]]], [ours],
                           [(reference, ours)]),
                       Job([floor_commands(reference, floor, case)], [floor, floor + ".tmp"], [(reference, floor)]),
                       floor_name(case))
            for case in (NEW, JUST_WRITTEN, FLUSHED)]
    warped = os.path.join(folder, "gdalwarp.dt2")
    box = [LON - HALF_LEVEL2_INTERVAL, LAT - HALF_LEVEL2_INTERVAL, LON + 1 + HALF_LEVEL2_INTERVAL,
           LAT + 1 + HALF_LEVEL2_INTERVAL]
    warp = [shutil.which("gdalwarp"), "-q", "-te"] + ["%.12f" % v for v in box] + \
        ["-ts", "3601", "3601", "-r", "bilinear", "-of", "DTED", source, warped]
    rows.append(Comparison("one cell", NEW, rows[0].jobs["ours"], Job([[warp]], [warped], []),
                           "gdalwarp, post-aligned"))
    return rows, reference, warped


def batch(converter, folder, reference):
    """32 cells converted by two workers, beside two chains of copies
    running at once, each writing 16 outputs one after another as the
    single cell's floor does. Every copy reads the same file, so its input
    is always in the page cache."""
    cells = os.path.join(folder, "cells", "e010")
    os.makedirs(cells)
    for i in range(BATCH_CELLS):
        shutil.copyfile(os.path.join(folder, "n45.dt1"), os.path.join(cells, "n%02d.dt1" % i))
    ours, floor = os.path.join(folder, "batch-harlune"), os.path.join(folder, "batch-copies")
    written = os.path.join(folder, "batch-reference")
    run_chains([[[converter, "-q", "-j", str(WORKERS), "-o", written, os.path.dirname(cells)]]],
               os.path.join(folder, "stderr.log"))
    ours_old = [(os.path.join(top, name), os.path.join(ours, os.path.relpath(top, written), name))
                for top, _, names in os.walk(written) for name in names]
    copies = [os.path.join(floor, "n%02d.dt2" % i) for i in range(BATCH_CELLS)]
    floor_old = [(reference, path) for path in copies]
    label = "%d cells, `-j %d`" % (BATCH_CELLS, WORKERS)
    rows = []
    for case in (NEW, JUST_WRITTEN, FLUSHED):
        command = [converter, "-q"] + force(case) + ["-j", str(WORKERS), "-o", ours, os.path.dirname(cells)]
        chains = [sum((floor_commands(reference, path, case) for path in copies[i::WORKERS]), [])
                  for i in range(WORKERS)]
        rows.append(Comparison(label, case, Job([[command]], [ours], ours_old),
                               Job(chains, [floor], floor_old, [floor] if case == NEW else []),
                               "%d × %s" % (WORKERS, floor_name(case) if case == NEW else "(%s)" % floor_name(case)),
                               TARGET_BATCH_RATIO))
    return rows


def other_pairs(converter, info, folder, reference):
    """New outputs of zone II and of Level 0 to 2 beside `cp` of an output of
    the same size; a thinning beside `cat` of its input and a `cp` of its
    output; harlune-info of the Level 2 cell beside `cat` of it."""
    rows = []
    for label, level, zone in (("zone II, Level 1 to 2", 1, "II"), ("Level 0 to 2", 0, "I")):
        source = os.path.join(folder, "pair%d%s.dt%d" % (level, zone, level))
        write_cell(source, level, zone)
        written = os.path.join(folder, "pair%d%s-reference.dt2" % (level, zone))
        run_chains([[[converter, source, written]]], os.path.join(folder, "stderr.log"))
        ours, floor = os.path.join(folder, "pair-harlune.dt2"), os.path.join(folder, "pair-copy.dt2")
        rows.append(Comparison(label, NEW, Job([[[converter, source, ours]]], [ours], []),
                               Job([[[CP, written, floor]]], [floor], []), "`cp`"))
    thinned = os.path.join(folder, "thinned-reference.dt1")
    run_chains([[[converter, reference, thinned]]], os.path.join(folder, "stderr.log"))
    ours, floor = os.path.join(folder, "thin-harlune.dt1"), os.path.join(folder, "thin-copy.dt1")
    rows.append(Comparison("Level 2 to 1", NEW, Job([[[converter, reference, ours]]], [ours], []),
                           Job([[[CAT, reference], [CP, thinned, floor]]], [floor], []), "`cat` input + `cp` output"))
    rows.append(Comparison("`harlune-info`, Level 2", "summary text", Job([[[info, reference]]], [], []),
                           Job([[[CAT, reference]]], [], []), "`cat`", TARGET_INFO_RATIO))
    return rows


def largest_difference(harlune_path, gdalwarp_path):
    a = gdal.Open(harlune_path).ReadAsArray().astype(np.int32)
    b = gdal.Open(gdalwarp_path).ReadAsArray().astype(np.int32)
    real = (a != VOID) & (b != VOID)
    return int(np.abs(a - b)[real].max())


def machine():
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 platform.processor())
    return "%s, %d cores (nproc), Linux %s" % (model, len(os.sched_getaffinity(0)), platform.release())


def verdict(met):
    return "met" if met else "**missed**"


def report(rows, difference, rounds, setting):
    print("Measured on: %s; %s; median (fastest) of %d interleaved round%s.\n" %
          (machine(), setting, rounds, "" if rounds == 1 else "s"))
    print("| what | case | harlune-convert | against | its time | ratio | peak memory, ours / its | target |")
    print("|---|---|---|---|---|---|---|---|")
    for row in rows:
        ours, theirs = row.seconds("ours"), row.seconds("floor")
        if row.floor_name.startswith("gdalwarp"):
            ratio = (theirs[0] / ours[0], theirs[1] / ours[1])
            target = "≥ %.0f× faster: %s" % (TARGET_GDALWARP_SPEEDUP, verdict(ratio[0] >= TARGET_GDALWARP_SPEEDUP))
            shown = "%.0f× faster (%.0f×)" % ratio
        else:
            ratio = (ours[0] / theirs[0], ours[1] / theirs[1])
            target = "≤ %.1f×: %s" % (row.target, verdict(ratio[0] <= row.target))
            shown = "%.2f× (%.2f×)" % ratio
        print("| %s | %s | %.3f s (%.3f s) | %s | %.3f s (%.3f s) | %s | %.1f / %.1f MiB | %s |" %
              ((row.label, row.case) + ours + (row.floor_name,) + theirs +
               (shown, row.peaks["ours"], row.peaks["floor"], target)))
    largest = max(row.peaks["ours"] for row in rows)
    print()
    print("- Peak memory at most %.0f MiB per process: %s (largest %.1f MiB)." %
          (TARGET_PEAK_MIB, verdict(largest <= TARGET_PEAK_MIB), largest))
    print("- gdalwarp rounds where harlune-convert truncates: they differ by at most %d m." % difference)


def main():
    converter, info = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with tempfile.TemporaryDirectory(prefix="harlune-compare-") as folder:
        filesystem = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", folder], capture_output=True,
                                    text=True).stdout.strip()
        setting = "load average %.2f before the run; work folder on %s, warm page cache" % (os.getloadavg()[0],
                                                                                              filesystem)
        single, reference, warped = single_cell(converter, folder)
        rows = single + batch(converter, folder, reference) + other_pairs(converter, info, folder, reference)
        for row in rows:
            row.measure_memory(folder)
        for turn in range(rounds):
            for row in rows:
                row.round(turn % 2 == 1, folder)
        report(rows, largest_difference(reference, warped), rounds, setting)
    return 0


if __name__ == "__main__":
    sys.exit(main())
