#!/usr/bin/python3
"""A power cut at any moment of a --sync run leaves each output either as it
was or whole and new, and never loses a cell already reported written.

In the manner of ALICE (Pillai et al., OSDI 2014) and SQLite's crash tests:
the run's file-system calls are recorded with strace, then the state of the
disk after every prefix of them is worked out on a model that keeps only what
was flushed, the least any file system promises: a file's bytes as of its
last fsync, a folder's entries as of the folder's last fsync.

Usage: crash_consistency.py HARLUNE_CONVERT HARLUNE_SAMPLE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CALLS = "openat,write,fsync,fdatasync,mkdir,rename,renameat,renameat2,link,linkat,unlink,unlinkat"
RENAME_EXCHANGE = "RENAME_EXCHANGE"
REPORTS = ("File written successfully", "WFile written successfully")


class File:
    def __init__(self, old=False):
        self.old = old  # there before the run: on the disk whole
        self.written = 0
        self.durable = 0


class Folder:
    def __init__(self, entries=None):
        self.live = dict(entries or {})
        self.durable = dict(self.live)


def folder_as_it_stands(path):
    """The scene before the run, all of it on the disk."""
    entries = {}
    for name in os.listdir(path):
        full = os.path.join(path, name)
        entries[name] = folder_as_it_stands(full) if os.path.isdir(full) else File(old=True)
    return Folder(entries)


class Disk:
    def __init__(self, root):
        self.root_path = root
        self.root = folder_as_it_stands(root)

    def parts(self, path):
        relative = os.path.relpath(path, self.root_path)
        return None if relative.startswith("..") else [p for p in relative.split("/") if p != "."]

    def parent_and_name(self, path):
        parts = self.parts(path)
        if not parts:
            return None, None
        folder = self.root
        for part in parts[:-1]:
            folder = folder.live.get(part)
            if not isinstance(folder, Folder):
                return None, None
        return folder, parts[-1]

    def node(self, path):
        parts = self.parts(path)
        if parts is None:
            return None
        node = self.root
        for part in parts:
            node = node.live.get(part) if isinstance(node, Folder) else None
        return node

    def after_power_cut(self, path):
        """What a reader finds at `path` once the disk holds only what was flushed."""
        node = self.root
        for part in self.parts(path):
            node = node.durable.get(part) if isinstance(node, Folder) else None
        return node


def parse(trace):
    """(call, arguments, result) in the order the calls ended, across processes."""
    pending = {}
    for line in trace.splitlines():
        pid, _, text = line.partition(" ")
        text = text.strip()
        if text.startswith("---") or text.startswith("+++"):
            continue
        if text.endswith("<unfinished ...>"):
            pending[pid] = text[: -len("<unfinished ...>")]
            continue
        resumed = re.match(r"<\.\.\. \w+ resumed>(.*)", text)
        if resumed:
            text = pending.pop(pid, "") + resumed.group(1)
        call = re.match(r"(\w+)\((.*)\)\s+=\s+(-?\d+)", text)
        if call:
            yield call.group(1), call.group(2), int(call.group(3))


def strings(arguments):
    return re.findall(r'"((?:[^"\\]|\\.)*)"', arguments)


def descriptor_path(arguments):
    found = re.match(r"\d+<(.*?)>", arguments)
    return found.group(1) if found else None


def apply(disk, call, arguments, result, reported):
    """Plays one finished call on the model."""
    if result < 0:
        return
    if call == "openat" and "O_CREAT" in arguments:
        folder, name = disk.parent_and_name(strings(arguments)[0])
        if folder is not None and name not in folder.live:
            folder.live[name] = File()
    elif call == "write":
        node = disk.node(descriptor_path(arguments) or "")
        if isinstance(node, File):
            node.written += result
        text = strings(arguments)
        if text and text[0].startswith(REPORTS):
            reported.add(text[0].split(": ", 1)[1].rsplit(" (Level", 1)[0])
    elif call in ("fsync", "fdatasync"):
        node = disk.node(descriptor_path(arguments) or "")
        if isinstance(node, File):
            node.durable = node.written
        elif isinstance(node, Folder):
            node.durable = dict(node.live)
    elif call == "mkdir":
        folder, name = disk.parent_and_name(strings(arguments)[0])
        if folder is not None:
            folder.live[name] = Folder()
    elif call in ("rename", "renameat", "renameat2", "link", "linkat"):
        source, target = strings(arguments)[:2]
        from_folder, from_name = disk.parent_and_name(source)
        to_folder, to_name = disk.parent_and_name(target)
        if from_folder is None or to_folder is None:
            return
        moved = from_folder.live[from_name]
        if RENAME_EXCHANGE in arguments:
            from_folder.live[from_name] = to_folder.live[to_name]
        elif call.startswith("rename"):
            del from_folder.live[from_name]
        to_folder.live[to_name] = moved
    elif call in ("unlink", "unlinkat"):
        folder, name = disk.parent_and_name(strings(arguments)[0])
        if folder is not None:
            folder.live.pop(name, None)


def check_run(name, scene, arguments, outputs, convert):
    """Runs the converter under strace and checks the disk after every prefix."""
    disk = Disk(scene)
    old = {out for out in outputs if os.path.exists(out)}
    trace_file = os.path.join(os.path.dirname(scene), "trace")
    # LeakSanitizer cannot work under ptrace; a sanitizer build keeps its other checks.
    env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    run = subprocess.run(["strace", "-f", "-qq", "-y", "-s", "300", "-e", "trace=" + CALLS, "-o", trace_file,
                          convert, *arguments], capture_output=True, text=True, env=env)
    if run.returncode != 0:
        raise AssertionError(f"{name}: the run failed: {run.stderr}")
    sizes = {out: os.path.getsize(out) for out in outputs}
    with open(trace_file, encoding="utf-8", errors="replace") as f:
        calls = list(parse(f.read()))
    reported = set()
    for step, (call, args, result) in enumerate(calls):
        apply(disk, call, args, result, reported)
        for out in outputs:
            node = disk.after_power_cut(out)
            whole = isinstance(node, File) and not node.old and node.durable == sizes[out]
            as_before = (node is None and out not in old) or (isinstance(node, File) and node.old)
            where = f"{name}: a power cut after call {step + 1} ({call}) leaves {out}"
            if out in reported and not whole:
                raise AssertionError(f"{where} {'missing' if node is None else 'not whole'}, though reported written")
            if not (whole or as_before):
                raise AssertionError(f"{where} neither as it was nor whole")
    missing = set(outputs) - reported
    if missing:
        raise AssertionError(f"{name}: never reported written: {sorted(missing)}")
    print(f"{name}: {len(calls)} calls, every prefix holds")


def main():
    convert, sample = sys.argv[1:3]
    if not shutil.which("strace"):
        raise SystemExit("strace is needed (Debian package strace)")
    cases = [
        ("one new cell", False, lambda s: ["--sync", f"{s}/in/e010/n45.dt1", f"{s}/n45.dt2"], ["n45.dt2"]),
        ("one cell replaced", True, lambda s: ["--sync", "--force", f"{s}/in/e010/n45.dt1", f"{s}/n45.dt2"],
         ["n45.dt2"]),
        ("a batch into new folders", False,
         lambda s: ["--sync", "-j", "2", "-q", "--progress-lines", "-o", f"{s}/out/level2", f"{s}/in"],
         ["out/level2/in/e010/n45.dt2", "out/level2/in/e010/n46.dt2", "out/level2/in/e011/n45.dt2"]),
        ("a batch replacing", True,
         lambda s: ["--sync", "--force", "-j", "2", "-q", "--progress-lines", "-o", s, f"{s}/in/e010"],
         ["e010/n45.dt2", "e010/n46.dt2"]),
    ]
    for name, older, arguments, outputs in cases:
        with tempfile.TemporaryDirectory() as top:
            scene = os.path.join(top, "scene")
            for cell in ("e010/n45.dt1", "e010/n46.dt1", "e011/n45.dt1"):
                os.makedirs(os.path.dirname(f"{scene}/in/{cell}"), exist_ok=True)
                subprocess.run([sample, f"{scene}/in/{cell}", "--lines", "21"], check=True)
            paths = [f"{scene}/{out}" for out in outputs]
            for path in paths if older else []:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write("the output of an earlier run\n")
            check_run(name, scene, arguments(scene), paths, convert)


if __name__ == "__main__":
    main()
