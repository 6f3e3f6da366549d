#!/usr/bin/env python3
"""The app library's export list: the symbols of the library that anything linking it (the
tests, their support library, the tools, the benchmarks) references, plus the engine's entry
point the host resolves. Read from the object files of the given build trees, so it can be made
while a program's link fails for want of a name; the library exports nothing else.

usage: app_exports.py OUTPUT BUILD_DIR..."""
import os
import subprocess
import sys

ENTRY = "LorvansEngineGetApi"
# The library's own objects, and objects never linked with it (header check, layer probes).
OWN = ("app_core.dir", "app_ui.dir", "app_screens.dir", "app.dir")
NOT_LINKED = ("app_header_check", "layer_probe_")


def objects(build):
    own, others = [], []
    for root, _dirs, files in os.walk(build):
        for name in files:
            if not name.endswith(".o"):
                continue
            path = os.path.join(root, name)
            parts = path.split(os.sep)
            if any(p in OWN for p in parts) and "app" in parts:
                own.append(path)
            elif not any(p.startswith(NOT_LINKED) for p in parts):
                others.append(path)
    return own, others


def symbols(paths, flag):
    found = set()
    for i in range(0, len(paths), 200):
        out = subprocess.run(["nm", "--extern-only", flag, *paths[i:i + 200]],
                             capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            fields = line.split()
            if flag == "--undefined-only" and len(fields) == 2:
                found.add(fields[1])
            elif flag == "--defined-only" and len(fields) == 3:
                found.add(fields[2])
    return found


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    names = {ENTRY}
    for build in sys.argv[2:]:
        own, others = objects(build)
        if not own:
            sys.exit(f"{build}: no objects of the app library (build it first)")
        names |= symbols(own, "--defined-only") & symbols(others, "--undefined-only")
    names = sorted(names)
    with open(sys.argv[1], "w") as out:
        out.write("".join(n + "\n" for n in names))
    print(f"{sys.argv[1]}: {len(names)} names")


if __name__ == "__main__":
    main()
