#!/usr/bin/env python3
"""Lists every include that points the wrong way between the rooms.

Each room may include only the rooms below it (docs/development.md draws
them); a program's folder in cli/ only itself; a system's own header
(posix/, win32/) only from that system's files; and dted/ no header of the
operating system at all. Prints one line per include that breaks a rule and
exits 1 if there is any. Usage: check_layers.py [TREE]
"""
import os
import re
import sys

BELOW = {
    "files": set(),
    "dted": {"files"},
    "archive": {"files", "dted"},
    "view": {"files", "dted"},
    "batch": {"files", "dted", "archive"},
    "cli": {"files", "dted", "archive", "view", "batch"},
    "make": {"files", "dted", "archive", "batch"},
    "ui": {"files", "dted", "archive", "view", "batch"},
    "app": {"files", "batch", "ui"},
}
SYSTEM_FOLDERS = {"posix", "win32"}
# Calls of the operating system live in files/; dted/ reads and writes through it.
SYSTEM_HEADERS = re.compile(r"^(unistd|fcntl|io|direct|windows|sys/(?!types\.h).*)\.h$")
INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]', re.M)


def problems(tree):
    for room in BELOW:
        for folder, _, names in os.walk(os.path.join(tree, room)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                here = os.path.relpath(path, tree).split(os.sep)
                with open(path, encoding="utf-8") as source:
                    text = source.read()
                for quote, included in INCLUDE.findall(text):
                    why = judge(here, quote, included)
                    if why:
                        yield f"{'/'.join(here)}: {included}: {why}"


def judge(here, quote, included):
    room = here[0]
    if quote == "<":
        if room == "dted" and SYSTEM_HEADERS.match(included):
            return "dted/ calls no operating system; files/ does"
        return None
    parts = included.split("/")
    if len(parts) < 2:
        return None  # a header of a library's own (res/, a generated one)
    target = parts[0]
    if target not in BELOW:
        return None
    if target != room and target not in BELOW[room]:
        return f"{room}/ may not use {target}/"
    if any(p in SYSTEM_FOLDERS for p in parts[1:-1]):
        system = next(p for p in parts[1:-1] if p in SYSTEM_FOLDERS)
        if system not in here[1:-1]:
            return f"only {system} files may use {system}/ headers"
    if room == "cli" == target and len(here) > 2 and len(parts) > 2 and parts[1] != here[1]:
        return f"cli/{here[1]} may not use another program's cli/{parts[1]}"
    return None


def main():
    tree = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(problems(tree))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
