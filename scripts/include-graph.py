#!/usr/bin/env python3
"""Writes the folder-level include graph of the tree as Graphviz DOT on standard output.

Each node is a layer folder (runtime/mci, recorder, glasspane, ...); an edge A -> B means some
source in A includes a header of B. Render it with: python3 scripts/include-graph.py | dot -Tsvg
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAYERS = [
    "runtime/base", "runtime/system", "runtime/gdi", "runtime/mci", "runtime/forms", "runtime/com",
    "resources", "recorder", "playback", "schedule", "desktop", "mainwindow", "glasspane",
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of_header(include, source_layer):
    first = include.split("/")[0]
    for layer in LAYERS:
        if layer == first or layer == "runtime/" + first:
            return layer
    # A bare header name is the source's own folder, or one on its include path.
    for layer in LAYERS:
        if os.path.exists(os.path.join(ROOT, layer, include)):
            return layer
    return None


def main():
    edges = set()
    present = [layer for layer in LAYERS if os.path.isdir(os.path.join(ROOT, layer))]
    for layer in present:
        for folder, _, files in os.walk(os.path.join(ROOT, layer)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as source:
                    for line in source:
                        match = INCLUDE.match(line)
                        if match:
                            target = layer_of_header(match.group(1), layer)
                            if target and target != layer:
                                edges.add((layer, target))
    out = sys.stdout
    out.write("digraph includes {\n  rankdir=BT;\n  node [shape=box, fontname=\"sans\"];\n")
    for layer in present:
        out.write(f'  "{layer}";\n')
    for source, target in sorted(edges):
        out.write(f'  "{source}" -> "{target}";\n')
    out.write("}\n")


if __name__ == "__main__":
    main()
