#!/usr/bin/env python3
"""Fails when an include runs upward through the tree's layers, when
files of one layer include each other round in a circle, or when a door
(app/, examples/) includes anything but its own files and the headers the
kit installs: those doorkit/zediraz2.h reaches, as
tests/install/check_public_headers.py reads them.

Usage: check_layers.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

# The layers, lowest first: a file may include files of its own layer and
# of those below it. The kit's files (doorkit/files/) sit right above the
# Linux layer, whose files they are as a door keeps them. The Door record
# sits with the call, whose state it holds; output sees only its own part
# of it (doorkit/output/door_output.h).
# The kit's one include sits above every part of the kit.
LAYERS = [
    ("platform", ["platform/"]),
    ("files", ["doorkit/files/"]),
    ("output", ["doorkit/output/"]),
    ("call", ["doorkit/door_call.h", "doorkit/door.h", "doorkit/door.cpp", "doorkit/call/"]),
    ("echo", ["doorkit/echo/"]),
    ("prompts", ["doorkit/prompts/"]),
    ("kit", ["doorkit/zediraz2.h", "doorkit/classic.h"]),
    ("app", ["app/"]),
]
# Files that are one part of the kit, calling each other by design: the
# interpreter, its AVATAR side (which interprets repeated patterns) and
# the local screen that it draws on and that starts it; a record's header
# and the internal header of its parts that are the kit's own.
PARTS = {
    # The Door record's halves: its header and the kit's own parts of it.
    "doorkit/output/output_parts": "doorkit/output/door_output",
    "doorkit/call/call_parts": "doorkit/door",
    "doorkit/output/avatar": "doorkit/output/interpreter",
    "doorkit/output/local_screen": "doorkit/output/interpreter",
}
# The doors, built as other authors would build them against the
# installed kit: they include their own files and its public headers only.
DOORS = ("app/", "examples/")

SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "install"))
from check_public_headers import reached  # noqa: E402


def layer_of(path):
    for rank, (name, prefixes) in enumerate(LAYERS):
        if any(path == p or (p.endswith("/") and path.startswith(p)) for p in prefixes):
            return rank, name
    return None


def module_of(path):
    """A header, its internal twin and its source are one module: a.h,
    a_internal.h and a.cpp."""
    stem = path.rsplit(".", 1)[0].removesuffix("_internal")
    return PARTS.get(stem, stem)


def door_faults(root, rel, includes, public):
    """What a door's file includes past its own files and the installed kit."""
    own_tree = rel.split("/", 1)[0] + "/"
    faults = []
    for inc in includes:
        own_file = (inc.startswith(own_tree) and (root / inc).is_file()
                    or ((root / rel).parent / inc).is_file())
        if inc.startswith("platform/"):
            why = "of the Linux layer"  # even one the kit installs: a door reaches it through the kit
        elif inc in public or own_file:
            continue
        elif inc.startswith("doorkit/"):
            why = "which the kit does not install"
        else:
            why = "which is no file of its own"
        faults.append(f"{rel}: includes {inc}, {why}; a door includes only its own files and the installed kit")
    return faults


def find_cycle(edges):
    """A list of modules round a circle, or None."""
    state = {}  # 1 on the path, 2 done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main(root):
    root = Path(root)
    faults = []
    edges = {}  # module -> modules of the same layer it includes
    roots = ["platform/", "doorkit/", *DOORS]
    public = reached(root) if (root / "doorkit/zediraz2.h").is_file() else set()
    files = sorted({f for r in roots for f in (root / r).rglob("*") if f.suffix in SOURCE_SUFFIXES})
    for file in files:
        rel = file.relative_to(root).as_posix()
        includes = INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace"))
        if rel.startswith(DOORS):
            faults += door_faults(root, rel, includes, public)
            if rel.startswith("examples/"):
                continue
        own = layer_of(rel)
        if own is None:
            faults.append(f"{rel}: in no layer; give it a place in the table of {Path(__file__).name}")
            continue
        for inc in includes:
            theirs = layer_of(inc)
            if theirs is None:
                if inc.startswith(("platform/", "doorkit/", "app/")):
                    faults.append(f"{rel}: includes {inc}, which is in no layer")
                continue  # a file beside it, or outside the layered tree
            if theirs[0] > own[0]:
                faults.append(f"{rel} ({own[1]}): includes {inc} ({theirs[1]}), a layer above it")
            elif theirs[0] == own[0] and module_of(inc) != module_of(rel):
                edges.setdefault(module_of(rel), set()).add(module_of(inc))
    for rank, (name, _) in enumerate(LAYERS):
        layer_edges = {m: s for m, s in edges.items() if layer_of(m + ".h") == (rank, name)
                       or layer_of(m + ".cpp") == (rank, name)}
        cycle = find_cycle(layer_edges)
        if cycle:
            faults.append(f"{name}: files include each other round a circle: {' -> '.join(cycle)}")
    if not files:
        faults.append(f"{root}: no source files to read")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(files)} files: every include runs downward, and none round a circle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
