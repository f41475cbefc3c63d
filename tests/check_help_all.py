#!/usr/bin/env python3
"""Runs the minimal program and checks that every setting of the base
libraries and the toolkit reaches it: "-help all" lists them and "-ppmm=5"
and "-_DebugLayout=1" are taken."""
import subprocess
import sys

SETTINGS = ["ppmm", "LogDir", "LogFile", "CompactLog", "MaxOutBufferSize"]
# Taken on the command line; names starting with "_" are not listed.
TAKEN = ["-ppmm=5", "-_DebugLayout=1"]


def main():
    program = sys.argv[1]
    failures = []
    listing = subprocess.run([program, "-help", "all"], capture_output=True, text=True, timeout=60)
    if listing.returncode != 1:
        failures.append("-help all: exit status %d, not 1" % listing.returncode)
    names = {line.split()[0] for line in listing.stdout.splitlines()
             if line.startswith("  ") and line.split()}
    for name in SETTINGS:
        if name not in names:
            failures.append("-help all does not list %s" % name)
    for argument in TAKEN:
        taken = subprocess.run([program, argument], capture_output=True, text=True, timeout=60)
        if taken.returncode != 0:
            failures.append("%s refused: %s" % (argument, taken.stderr.strip()))
    for f in failures:
        print(f, file=sys.stderr)
    if failures:
        print(listing.stdout, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
