#!/usr/bin/env python3
"""Checks that the layers point one way.

Reads the map CMake writes (build/layers.txt: library, folder, layer, its
dependencies, its files) and fails when
  - a file includes a project header of a library that its own library does not
    depend on (directly or through others): a lower layer reaching up, or a
    sibling subsystem reached around the build;
  - a core library depends on, or a core file includes, Qt Widgets or Qt Print
    Support, or any library that is not core;
  - anything but the program's own folder includes a header of src/app;
  - the core test program (optional second argument) links Qt Widgets.
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def qt_headers(module):
    for base in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/qt6", "/usr/include/aarch64-linux-gnu/qt6"):
        path = os.path.join(base, module)
        if os.path.isdir(path):
            return set(os.listdir(path))
    return set()


def main():
    layer_map, source_root = sys.argv[1], sys.argv[2]
    core_binary = sys.argv[3] if len(sys.argv) > 3 else None
    src = os.path.join(source_root, "src")
    libs = {}
    owner = {}
    with open(layer_map, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            target, folder, layer, deps, files = line.split("|")
            deps = [d for d in deps.split(",") if d]
            files = [p for p in files.split(",") if p]
            libs[target] = {"folder": folder, "layer": layer, "deps": deps, "files": files}
            for p in files:
                owner[os.path.relpath(p, src)] = target

    def closure(target, seen=None):
        seen = set() if seen is None else seen
        for d in libs.get(target, {}).get("deps", []):
            if d in libs and d not in seen:
                seen.add(d)
                closure(d, seen)
        return seen

    widget_headers = qt_headers("QtWidgets") | qt_headers("QtPrintSupport")
    problems = []
    for target, lib in sorted(libs.items()):
        reachable = closure(target) | {target}
        if lib["layer"] == "core":
            for d in lib["deps"]:
                if d in ("Qt6::Widgets", "Qt6::PrintSupport"):
                    problems.append("%s is core but links %s" % (target, d))
                elif d.startswith("vt_") and d in libs and libs[d]["layer"] != "core":
                    problems.append("%s is core but links the window library %s" % (target, d))
        for path in lib["files"]:
            rel = os.path.relpath(path, src)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for kind, name in INCLUDE.findall(text):
                if kind == "<":
                    base = name.split("/")[-1]
                    if lib["layer"] == "core" and (name.startswith("QtWidgets/") or name.startswith("QtPrintSupport/")
                                                   or base in widget_headers):
                        problems.append("%s (core) includes <%s>" % (rel, name))
                    continue
                if name.startswith("app/") and lib["folder"] != "app":
                    problems.append("%s includes %s: nothing below the program's own folder may" % (rel, name))
                    continue
                header_owner = owner.get(name)
                if header_owner is None:
                    continue  # generated or test-only headers
                if header_owner not in reachable:
                    problems.append("%s (%s) includes %s of %s, which %s does not depend on"
                                    % (rel, target, name, header_owner, target))
    if core_binary:
        out = subprocess.run(["ldd", core_binary], capture_output=True, text=True).stdout
        for forbidden in ("libQt6Widgets", "libQt6PrintSupport"):
            if forbidden in out:
                problems.append("the core test program links %s" % forbidden)
    if problems:
        print("\n".join(problems))
        print("%d layering problem(s)" % len(problems))
        return 1
    print("layers: %d libraries checked, %d core" % (len(libs), sum(1 for l in libs.values() if l["layer"] == "core")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
