#!/usr/bin/env python3
"""Checks that .ci/install-packages names every Debian package a build needs.

check_packages.py INSTALLER CACHE=GROUP[,GROUP...][:IGNORED,...] ...

For each CMake cache, every tool and library its configure step found on
the machine (compiler, make, cmake, pkg-config, each pkg-config library,
each package configuration directory) is traced to the Debian package
that holds it, and that package must be among those the installer's dry
run, as on a machine with none of them, lists for the groups, or be one
they depend on. Files outside /usr (a pyenv shim, a /usr/local build)
come from no package and are skipped. IGNORED names cache entries that
the build only uses when present.
"""
import os
import subprocess
import sys

KEPT_CMAKE_ENTRIES = {"CMAKE_CXX_COMPILER", "CMAKE_MAKE_PROGRAM", "CMAKE_COMMAND"}
KEPT_INTERNAL = {"CMAKE_COMMAND", "_Python3_EXECUTABLE"}


def found_paths(cache, ignored):
    """(entry, path) for each tool and library the configure step found."""
    for line in open(cache, encoding="utf-8"):
        if line.startswith(("#", "//")) or "=" not in line or ":" not in line:
            continue
        key_type, value = line.rstrip("\n").split("=", 1)
        key, kind = key_type.rsplit(":", 1)
        if key in ignored or not value.startswith("/"):
            continue
        if kind == "INTERNAL":
            if key in KEPT_INTERNAL:
                yield key, value
        elif kind in ("FILEPATH", "PATH"):
            if not key.startswith("CMAKE_") or key in KEPT_CMAKE_ENTRIES:
                yield key, value


def owners(path):
    """The packages holding path or any link on its way to the real file."""
    found, seen = set(), set()
    while path not in seen:
        seen.add(path)
        result = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True)
        for line in result.stdout.splitlines():
            packages, _, held = line.rpartition(": ")
            if held == path:
                found.update(p.strip().split(":")[0] for p in packages.split(","))
        if not os.path.islink(path):
            break
        path = os.path.normpath(os.path.join(os.path.dirname(path), os.readlink(path)))
    return found


def with_depends(packages):
    """The packages and those they depend on directly."""
    result = set(packages)
    for package in packages:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Depends},${Pre-Depends}", package],
                             capture_output=True, text=True).stdout
        for alternatives in out.split(","):
            for choice in alternatives.split("|"):
                name = choice.strip().split(" ")[0].split(":")[0]
                if name:
                    result.add(name)
    return result


def main(installer, trees):
    failures = []
    for tree in trees:
        cache, _, wanted = tree.partition("=")
        groups, _, ignored = wanted.partition(":")
        env = dict(os.environ, PACKAGES_ASSUME_NONE="1")
        listed = subprocess.run([installer, "--dry-run", *groups.split(",")], env=env,
                                capture_output=True, text=True, check=True).stdout.split()
        covered = with_depends(listed)
        checked = 0
        for key, path in found_paths(cache, set(filter(None, ignored.split(",")))):
            if not path.startswith("/usr/") or not os.path.exists(path):
                continue
            held = owners(path)
            checked += 1
            if not held & covered:
                failures.append(f"{cache}: {key}={path} comes from {', '.join(sorted(held)) or 'no package'}, "
                                f"which make's groups {groups} do not install")
        if checked == 0:
            failures.append(f"{cache}: no tool or library found to check")
        print(f"{cache}: {checked} found paths checked against {groups}: {' '.join(listed)}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
