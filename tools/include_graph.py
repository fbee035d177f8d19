#!/usr/bin/env python3
"""Checks the include graph of src/: no circle of files, and no layer that
includes a higher one.

    tools/include_graph.py [SOURCE_DIR]   (default: the tree this script is in)

The layers, lowest first; a file may include its own layer's files and any
lower layer's, never a higher one's nor a peer's (the batch and the report
stand side by side, each unaware of the other):

    common, engine/numerics, engine, platform, settings,
    batch and report, the toolkit's boxes (platform/Toolkit.h, kept from
    every layer below the windows), platform/widgets, windows, app.

Within the batch its roles are layered too: the quote client, then a line,
the XML side and the stylesheet step, then the run. Prints every offending
include and every circle, and exits with status 1 when there is one.
"""

import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")

# (rank, layer): the same rank for peers; batch roles as (rank, sub-rank).
LAYERS = [
    ("common/", (0, 0), "common"),
    ("engine/numerics/", (1, 0), "engine/numerics"),
    ("engine/", (2, 0), "engine"),
    ("platform/widgets/", (7, 0), "platform/widgets"),
    ("platform/Toolkit.", (6, 0), "toolkit"),
    ("platform/", (3, 0), "platform"),
    ("settings/", (4, 0), "settings"),
    ("batch/quotes/", (5, 0), "batch"),
    ("batch/line/", (5, 1), "batch"),
    ("batch/xml/", (5, 1), "batch"),
    ("batch/stylesheet/", (5, 1), "batch"),
    ("batch/run/", (5, 2), "batch"),
    ("report/", (5, 0), "report"),
    ("windows/", (8, 0), "windows"),
    ("app/", (9, 0), "app"),
]

# Made by the build from a .in file beside the name.
GENERATED = {"common/Version.h", "windows/About.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(path):
    for prefix, rank, name in LAYERS:
        if path.startswith(prefix):
            return rank, name, prefix
    return None


def sources():
    for folder, _, files in os.walk(SRC):
        for name in files:
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(folder, name), SRC)


def resolve(includer, included):
    """The included file relative to src/, or None for one outside it."""
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), included))
    for candidate in (beside, os.path.normpath(included)):
        if os.path.isfile(os.path.join(SRC, candidate)) or candidate in GENERATED:
            return candidate
    return None


def main():
    files = sorted(sources())
    if not files:
        print(f"nessun sorgente in {SRC}")
        return 1
    edges = {}
    problems = []
    for path in files:
        with open(os.path.join(SRC, path), encoding="utf-8") as source:
            text = source.read()
        edges[path] = []
        here = layer_of(path)
        if here is None:
            problems.append(f"{path}: in nessuno strato")
            continue
        for included in INCLUDE.findall(text):
            target = resolve(path, included)
            if target is None:
                problems.append(f"{path}: include \"{included}\", che non è in src/")
                continue
            edges[path].append(target)
            there = layer_of(target)
            if there is None:
                problems.append(f"{path}: include {target}, in nessuno strato")
                continue
            (rank, sub), name, prefix = here
            (target_rank, target_sub), target_name, target_prefix = there
            if prefix == target_prefix:
                continue
            lower = target_rank < rank or (
                target_rank == rank and name == target_name and target_sub < sub)
            if not lower:
                problems.append(f"{path} ({name}) include {target} ({target_name}): "
                                "uno strato non più basso")

    # Circles: strongly connected components of more than one file, or a file
    # that includes itself.
    index, low, on_stack, stack, order = {}, {}, set(), [], [0]

    def visit(node):
        index[node] = low[node] = order[0]
        order[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in edges.get(node, []):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1 or node in edges.get(node, []):
                problems.append("cerchio di inclusioni: " + " -> ".join(sorted(component)))

    sys.setrecursionlimit(10000)
    for node in files:
        if node not in index:
            visit(node)

    for problem in problems:
        print(problem)
    includes = sum(len(targets) for targets in edges.values())
    if problems:
        print(f"{len(problems)} problemi in {len(files)} file e {includes} inclusioni")
        return 1
    print(f"{len(files)} file, {includes} inclusioni: nessun cerchio, nessuno strato "
          "che ne includa uno più alto")
    return 0


sys.exit(main())
