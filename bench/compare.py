#!/usr/bin/python3
"""Side by side, several rounds interleaved: harlune-convert on a zone-I
Level 1 cell made by GDAL; cp of a file of the output's size (the least any
tool writing 26 MB can take); and the post-aligned gdalwarp equivalent. Then
a batch of 32 cells with -j 1 and -j 2, beside 32 copies made one and two at
a time. Prints median times, ratios and the peak resident memory of each
(GNU time), as Markdown tables.

Usage: compare.py HARLUNE_CONVERT [ROUNDS]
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
from gdal_conformance import VOID, write_level1  # noqa: E402

gdal.UseExceptions()
LAT, LON, LINES = 45, 10, 1201
HALF_LEVEL2_INTERVAL = 0.5 / 3600
BATCH_CELLS = 32
WORKERS = (1, 2)
TARGET_CP_RATIO = 2.0
TARGET_GDALWARP_SPEEDUP = 20.0
TARGET_PEAK_MIB = 120.0
OURS = "harlune-convert"
FLOOR = "cp of the 26 MB output"
GDALWARP = "gdalwarp -r bilinear, post-aligned"
BATCH_FLOOR = "cp of 26 MB outputs"


def clear(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def spawn(command, folder):
    """Wall-clock seconds of one run, started without a shell or a wrapper:
    starting a process is part of what each tool costs."""
    log = os.path.join(folder, "stderr.log")
    files = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
             (os.POSIX_SPAWN_OPEN, 2, log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)]
    start = time.perf_counter()
    pid = os.posix_spawn(command[0], command, os.environ, file_actions=files)
    _, status = os.waitpid(pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), open(log).read()))
    return seconds


def fresh(output):
    """Each run writes its output afresh, with the dirty pages of earlier runs
    flushed outside the time."""
    clear(output)
    os.sync()


def peak_memory(command, output, folder):
    """Peak resident memory (MiB) of the largest process of one run, as GNU
    time reports it."""
    fresh(output)
    log = os.path.join(folder, "time.log")
    spawn(["/usr/bin/time", "-v", "-o", log] + command, folder)
    return next(int(line.split(":")[1]) for line in open(log) if "Maximum resident set size" in line) / 1024


def rounds_of(commands, rounds, folder):
    """A first untimed run of each command measures its memory and warms the
    caches; then every command once per round, in turn, so that all see the
    same state of the machine. Per command: median and fastest seconds, MiB."""
    peaks = {name: peak_memory(command, output, folder) for name, (command, output) in commands.items()}
    times = {name: [] for name in commands}
    for _ in range(rounds):
        for name, (command, output) in commands.items():
            fresh(output)
            times[name].append(spawn(command, folder))
    return {name: (statistics.median(times[name]), min(times[name]), peaks[name]) for name in commands}


def largest_difference(harlune_path, gdalwarp_path):
    a = gdal.Open(harlune_path).ReadAsArray().astype(np.int32)
    b = gdal.Open(gdalwarp_path).ReadAsArray().astype(np.int32)
    real = (a != VOID) & (b != VOID)
    return int(np.abs(a - b)[real].max())


def machine():
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 platform.processor())
    return "%s, %d cores (nproc), Linux %s" % (model, len(os.sched_getaffinity(0)), platform.release())


def single_cell(converter, folder, rounds):
    source = os.path.join(folder, "n45.dt1")
    write_level1(source, LAT, LON, LINES)
    ours = os.path.join(folder, "harlune.dt2")
    floor = os.path.join(folder, "floor.dt2")
    copy = os.path.join(folder, "copy.dt2")
    warped = os.path.join(folder, "gdalwarp.dt2")
    spawn([converter, source, floor], folder)
    box = [LON - HALF_LEVEL2_INTERVAL, LAT - HALF_LEVEL2_INTERVAL, LON + 1 + HALF_LEVEL2_INTERVAL,
           LAT + 1 + HALF_LEVEL2_INTERVAL]
    warp = [shutil.which("gdalwarp"), "-q", "-te"] + ["%.12f" % v for v in box] + \
        ["-ts", "3601", "3601", "-r", "bilinear", "-of", "DTED", source, warped]
    commands = {
        OURS: ([converter, source, ours], ours),
        FLOOR: ([shutil.which("cp"), floor, copy], copy),
        GDALWARP: (warp, warped),
    }
    results = rounds_of(commands, rounds, folder)
    return source, floor, results, largest_difference(ours, warped), os.path.getsize(floor)


def batch(converter, folder, source, floor, rounds):
    """The 32 cells converted one and two at a time; beside them, the same
    number of 26 MB outputs copied by cp one and two at a time, which shows
    how far writing fresh files scales on the machine at all."""
    cells = os.path.join(folder, "cells")
    copies = os.path.join(folder, "copies")
    os.makedirs(os.path.join(cells, "e010"))
    os.makedirs(copies)
    for i in range(BATCH_CELLS):
        shutil.copyfile(source, os.path.join(cells, "e010", "n%02d.dt1" % i))
        shutil.copyfile(floor, os.path.join(copies, "n%02d.dt2" % i))
    listing = os.path.join(folder, "copies.txt")
    with open(listing, "w") as names:
        names.write("".join(os.path.join(copies, name) + "\n" for name in sorted(os.listdir(copies))))
    out = os.path.join(folder, "level2")
    copy_at_once = 'mkdir "$1" && xargs -a "$2" -P "$3" -I{} cp {} "$1"/'
    commands = {(OURS, j): ([converter, "-q", "-j", str(j), "-o", out, cells], out) for j in WORKERS}
    commands.update({(BATCH_FLOOR, j): (["/bin/sh", "-c", copy_at_once, "sh", out, listing, str(j)], out)
                     for j in WORKERS})
    results = rounds_of(commands, rounds, folder)
    clear(out)
    return results


def ratios(slow, fast):
    """Median over median and fastest over fastest."""
    return slow[0] / fast[0], slow[1] / fast[1]


def verdict(met):
    return "met" if met else "MISSED"


def report(single, difference, size, batched, rounds, setting):
    print("Measured on: %s; %s; median and fastest of %d rounds.\n" % (machine(), setting, rounds))
    cp_time = single[FLOOR][0]
    print("| one cell (%d bytes out) | median | fastest | × cp | peak memory |" % size)
    print("|---|---|---|---|---|")
    for name, (median, fastest, peak) in single.items():
        print("| %s | %.3f s | %.3f s | %.2f | %.1f MiB |" % (name, median, fastest, median / cp_time, peak))
    print()
    print("| %d zone-I cells | at once | median | fastest | cells/s | speed-up | peak memory per process |" %
          BATCH_CELLS)
    print("|---|---|---|---|---|---|---|")
    for (tool, j), (median, fastest, peak) in batched.items():
        print("| %s | %d | %.2f s | %.2f s | %.1f | %.2f | %.1f MiB |" %
              (tool, j, median, fastest, BATCH_CELLS / median, batched[(tool, 1)][0] / median, peak))
    print()
    largest_peak = max(peak for _, _, peak in [single[OURS]] + [batched[(OURS, j)] for j in WORKERS])
    over_cp = ratios(single[OURS], single[FLOOR])
    over_gdalwarp = ratios(single[GDALWARP], single[OURS])
    scaling = ratios(batched[(OURS, 1)], batched[(OURS, 2)])
    copy_scaling = ratios(batched[(BATCH_FLOOR, 1)], batched[(BATCH_FLOOR, 2)])
    print("- harlune-convert within %.0f× cp: %s (median %.2f×, fastest %.2f×)" %
          ((TARGET_CP_RATIO, verdict(over_cp[0] <= TARGET_CP_RATIO)) + over_cp))
    print("- at least %.0f× faster than gdalwarp: %s (median %.0f×, fastest %.0f×)" %
          ((TARGET_GDALWARP_SPEEDUP, verdict(over_gdalwarp[0] >= TARGET_GDALWARP_SPEEDUP)) + over_gdalwarp))
    print("- peak memory at most %.0f MiB per process: %s (%.1f MiB)" %
          (TARGET_PEAK_MIB, verdict(largest_peak <= TARGET_PEAK_MIB), largest_peak))
    print("- batch -j 2 over -j 1 on %d cores: median %.2f×, fastest %.2f× (cp two at a time over one: %.2f×, %.2f×)" %
          ((len(os.sched_getaffinity(0)),) + scaling + copy_scaling))
    print("- gdalwarp rounds where harlune truncates: they differ by at most %d m" % difference)


def main():
    converter = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory(prefix="harlune-compare-") as folder:
        filesystem = subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True, text=True).stdout.strip()
        setting = "load average %.2f before the run; work folder on %s, warm page cache" % (os.getloadavg()[0],
                                                                                              filesystem)
        source, floor, single, difference, size = single_cell(converter, folder, rounds)
        batched = batch(converter, folder, source, floor, rounds)
        report(single, difference, size, batched, rounds, setting)
    return 0


if __name__ == "__main__":
    sys.exit(main())
