#!/usr/bin/env python3
"""Leaves out of a configured wxWidgets build the sources that compile to
nothing with its options.

Most of wxWidgets' sources hold one feature each, the whole file inside
`#if wxUSE_FEATURE`. Configured without a feature, its sources still
compile, to empty objects, and each one still costs a load of the
precompiled header, some 250 MB: with the window's options 259 of 624
sources, some 40% of the library's build time, for nothing.

Usage: wx_unused_sources.py BUILD_DIR   (the folder configure ran in)

A source is left out only when everything outside one conditional block is
comments and #include or #pragma lines, the block has no #else or #elif,
and its condition is false as the compiler sees it there: all conditions
are evaluated at once by the library's own compiler command, after the
precompiled header and every header those sources include before their
block; a condition naming a macro that is not defined (-Wundef) keeps its
source. Rewrites the Makefile's object lists and prints how many sources
were left out.
"""
import re
import shlex
import subprocess
import sys
from pathlib import Path

TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
RULE = re.compile(r'^(monolib_\S+\.o): \$\(srcdir\)/(\S+\.(?:cpp|c))\b', re.M)


def without_comments(text):
    def blank(match):
        token = match.group(0)
        if token.startswith('/'):
            return '\n' * token.count('\n') + ' '
        return token
    return TOKENS.sub(blank, text.replace('\\\n', ''))


def whole_file_condition(source):
    """The condition of the one block that holds all of the source's code
    and the headers included before it, or None when the source is not
    made that way."""
    lines = without_comments(source.read_text(errors='replace')).split('\n')
    blocks = []  # each top-level block: [condition, holds code, has #else]
    includes = []
    depth = 0
    for line in (line.strip() for line in lines):
        if not line:
            continue
        directive = re.match(r'#\s*(\w+)\s*(.*)', line)
        name, rest = directive.groups() if directive else ('', '')
        if depth == 0:
            if name in ('include', 'pragma'):
                # Headers may follow a block of headers, not one of code.
                if blocks and (blocks[-1][1] or blocks[-1][2]):
                    return None
                if name == 'include':
                    includes.append(rest)
                continue
            if name not in ('if', 'ifdef', 'ifndef'):
                return None
            blocks.append([{'if': rest, 'ifdef': f'defined({rest})', 'ifndef': f'!defined({rest})'}[name],
                           False, False])
            depth = 1
            continue
        if name in ('if', 'ifdef', 'ifndef'):
            depth += 1
        elif name == 'endif':
            depth -= 1
        elif name in ('else', 'elif') and depth == 1:
            blocks[-1][2] = True
        elif name not in ('include', 'pragma', 'else', 'elif'):
            blocks[-1][1] = True
    if depth != 0 or not blocks:
        return None
    *before, (condition, _, has_else) = blocks
    # Blocks before it may only include headers (the precompiled header's
    # #ifndef WX_PRECOMP); the last holds the code.
    if has_else or any(code or other for _, code, other in before):
        return None
    return condition, includes


def main():
    build = Path(sys.argv[1]).resolve()
    makefile = build / 'Makefile'
    text = makefile.read_text()
    # The objects this configuration builds, as make itself lists them.
    plan = subprocess.run(['make', '-n', '-C', str(build)], check=True, capture_output=True, text=True).stdout
    built = set(re.findall(r' -o (monolib_\S+\.o) ', plan))
    sources = {obj: path for obj, path in RULE.findall(text) if obj in built}
    srcdir = build / re.search(r'^srcdir = (\S+)', text, re.M).group(1)

    guards = {}
    includes = []
    for obj, path in sorted(sources.items()):
        found = whole_file_condition(srcdir / path)
        if found:
            guards[obj] = found[0]
            includes += [header for header in found[1] if header not in includes]
    if not guards:
        return

    # The library's own command for one of its C++ sources, turned to
    # preprocess a probe that asks every condition at once.
    command = next(line for line in plan.splitlines() if ' -c -o monolib_' in line and line.endswith('.cpp'))
    words = shlex.split(command)
    words = words[words.index('-c') - 1:] if 'bk-deps' in words[0] else words
    words = [w for w in words if not w.endswith(('.cpp', '.c'))]
    output_at = words.index('-o')
    del words[output_at:output_at + 2]
    words.remove('-c')

    objects = sorted(guards)
    probe = build / 'harlune-wx-probe.cpp'
    # Each condition is asked where its source has included its headers:
    # the probe includes all of them (for the preprocessor alone, headers
    # of different sources do not clash).
    body = [f'#include {header}' for header in ['"wx/wxprec.h"'] + includes]
    first_line = len(body) + 1
    for index, obj in enumerate(objects):
        body += [f'#if {guards[obj]}', f'harlune_keep_{index}', '#endif']
    probe.write_text('\n'.join(body) + '\n')
    result = subprocess.run(words + ['-E', '-Wundef', '-Wno-error', '-P', str(probe)], cwd=build,
                            capture_output=True, text=True)
    probe.unlink()
    if result.returncode != 0:
        sys.exit(f'{probe}: the probe did not preprocess:\n{result.stderr}')
    kept = set(int(i) for i in re.findall(r'\bharlune_keep_(\d+)\b', result.stdout))
    for line in re.findall(rf'{re.escape(probe.name)}:(\d+):\d*:? *warning: .*-Wundef', result.stderr):
        kept.add((int(line) - first_line) // 3)
    unused = {objects[i] for i in range(len(objects)) if i not in kept}

    # Taken out of the object lists (continued lines, one or more objects
    # each); a line left empty still continues or ends its list as before.
    rewritten = []
    for line in text.split('\n'):
        if line.startswith('\t') and rewritten and rewritten[-1].endswith('\\'):
            line = '\t' + ' '.join(word for word in line[1:].split(' ') if word not in unused)
        rewritten.append(line)
    makefile.write_text('\n'.join(rewritten))
    print(f'{len(unused)} of {len(sources)} wxWidgets sources compile to nothing here and are left out',
          file=sys.stderr)


if __name__ == '__main__':
    main()
