#!/usr/bin/env python3
"""Fails on an #include that points up the order of the libraries.

The order is written once, in LAYERS below: a library may include itself,
every library listed before it and the framework stand-ins under platform/.
The stand-ins include each other only, never tqcore or the libraries above.
testsupport/ is for test programs (Name_test.cpp and testdata/ helpers), bench/ and fuzz/, which
sit above everything. A new component folder goes into LAYERS at its place.

Usage: check_layers.py [source root]   (default: the tree this file is in)
"""
import os
import re
import sys

# Lowest first.
LAYERS = [
    "tqcore/base/plat",
    "tqcore/base/rdr",
    "tqcore/base/loc",
    "tqcore/base/cmdline",
    "tqcore/base/crypto",
    "tqcore/base/io",
    "tqcore/base/os",
    "tqcore/base/3rdparty/xml",
    "tqcore/base/rfb",
    "tqcore/base/tqutil",
    "tqcore/libs/ssl",
    "tqcore/base/http",
    "tqcore/libs/ssl/http",
    "tqcore/libs/rfb",
    "tqcore/libs/tqauth",
    "tqcore/libs/svr",
    "libs/hosted",
    "libs/hostedremoteaccess",
    "tqcore/libs/product",
    "libs/smisc",
    "libs/score",
    "tqcore/uilibs/mui",
    "tqcore/uilibs/ui",
    "tqcore/libs/muimisc",
    "tqcore/uilibs/mui/headless",
    "libs/tqSetup",
    "app",
]
PLATFORM = "platform"
TESTSUPPORT = "testsupport"
# Folders above every library: they may include anything.
TOP = ["bench", "fuzz", "tests"]
SKIP = {".git", "build", "tools"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def component_of(rel):
    """The component a path (relative to the root) belongs to, or None."""
    best = None
    for layer in LAYERS:
        if rel == layer or rel.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    if best:
        return best
    first = rel.split("/", 1)[0]
    if first == PLATFORM:
        parts = rel.split("/")
        return PLATFORM + "/" + parts[1] if len(parts) > 2 else None
    if first in (TESTSUPPORT, *TOP):
        return first
    return None


def target_of(include, root, platform_names):
    """The component an include names, or None for system headers and
    includes of the including folder itself."""
    if "/" not in include:
        return None
    first = include.split("/", 1)[0]
    if first in platform_names:
        return PLATFORM + "/" + first
    if os.path.exists(os.path.join(root, include)):
        return component_of(include)
    return None


def allowed(src, dst, is_test):
    if src == dst:
        return True
    if dst == TESTSUPPORT:
        return is_test or src in TOP or src == TESTSUPPORT
    if src in TOP or src == TESTSUPPORT:
        return True
    if src.startswith(PLATFORM + "/"):
        return dst.startswith(PLATFORM + "/")
    if dst.startswith(PLATFORM + "/"):
        return True
    if src in LAYERS and dst in LAYERS:
        return LAYERS.index(dst) < LAYERS.index(src)
    return False


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(here)
    platform_dir = os.path.join(root, PLATFORM)
    platform_names = {
        d for d in os.listdir(platform_dir) if os.path.isdir(os.path.join(platform_dir, d))
    } if os.path.isdir(platform_dir) else set()

    problems = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d not in SKIP and not d.startswith("build")]
            continue
        for name in filenames:
            if not name.endswith((".h", ".hpp", ".c", ".cc", ".cpp", ".mm", ".m")):
                continue
            rel = os.path.normpath(os.path.join(rel_dir, name))
            src = component_of(rel)
            if src is None:
                problems.append("%s: not in any component of tools/check_layers.py" % rel)
                continue
            # Test helpers in a testdata/ folder serve test programs only.
            is_test = name.endswith("_test.cpp") or "/testdata/" in "/" + rel
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    dst = target_of(m.group(2), root, platform_names)
                    if dst is None:
                        if m.group(2).startswith(("tqcore/", "libs/", "app/")):
                            problems.append("%s:%d: includes %s, which is in no listed component"
                                            % (rel, number, m.group(2)))
                        continue
                    if not allowed(src, dst, is_test):
                        problems.append("%s:%d: %s includes %s (%s), which is not below it"
                                        % (rel, number, src, m.group(2), dst))
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print("check_layers: %d include(s) against the order in tools/check_layers.py"
              % len(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
