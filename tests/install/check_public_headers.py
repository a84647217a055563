#!/usr/bin/env python3
"""check_public_headers.py ROOT 'HEADER;HEADER...': the headers the kit
installs (its file set HEADERS, absolute paths) are those doorkit/zediraz2.h
reaches through its quoted includes, one after another, and no others; and
each opens, after its #pragma once, with a comment saying what it offers."""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def reached(root: Path) -> set[str]:
    todo, seen = ["doorkit/zediraz2.h"], set()
    while todo:
        header = todo.pop()
        if header not in seen:
            seen.add(header)
            todo += INCLUDE.findall((root / header).read_text(encoding="utf-8"))
    return seen


def opening_faults(root: Path, headers: set[str]) -> list[str]:
    faults = []
    for header in sorted(headers):
        lines = (root / header).read_text(encoding="utf-8").splitlines()
        if not lines or lines[0].strip() != "#pragma once":
            faults.append(f"{header}: does not begin with #pragma once")
        elif len(lines) < 2 or not lines[1].startswith("//"):
            faults.append(f"{header}: the line after #pragma once is no comment; "
                          "open with one saying what the header offers")
    return faults


def main() -> int:
    root = Path(sys.argv[1]).resolve()
    declared = {Path(h).resolve().relative_to(root).as_posix() for h in sys.argv[2].split(";") if h}
    wanted = reached(root)
    for header in sorted(wanted - declared):
        print(f"{header}: reached from doorkit/zediraz2.h, not installed "
              f"(add it to {Path(header).parent}/CMakeLists.txt)")
    for header in sorted(declared - wanted):
        print(f"{header}: installed, reached from no public header (take it out of its CMakeLists.txt)")
    faults = opening_faults(root, declared & wanted)
    for fault in faults:
        print(fault)
    return 1 if wanted != declared or faults else 0


if __name__ == "__main__":
    sys.exit(main())
