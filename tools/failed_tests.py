#!/usr/bin/env python3
"""Prints what each failed test of the last ctest run reported, in brief.

ctest prints a failed test's output where it ends, among the lines of
every other test; a CI log that keeps only its last lines loses it. This
prints, after the run, each failed test's failure messages (GoogleTest's
"Failure" blocks, and its last lines), within a budget of lines, each
line cut to a readable width.

    failed_tests.py <build dir> [line budget]
"""
import os
import re
import sys

WIDTH = 300


def outputs(log_text):
    """Maps each test's name to its output in LastTest.log."""
    found = {}
    pattern = re.compile(
        r"^\d+/\d+ Testing: (?P<name>.*?)\n.*?^Output:\n-+\n(?P<out>.*?)^<end of output>",
        re.M | re.S)
    for match in pattern.finditer(log_text):
        name = match.group("name").split("  # ")[0].strip()
        found[name] = match.group("out")
    return found


def brief(output, budget):
    """The failure blocks and the last lines of one test's output."""
    lines = output.splitlines()
    picked = []
    for at, line in enumerate(lines):
        if ": Failure" in line or line.startswith("[  FAILED"):
            end = at + 1
            while end < len(lines) and end - at < 30 and not lines[end].startswith("["):
                end += 1
            for index in range(at, end):
                if index not in picked:
                    picked.append(index)
    for index in range(max(0, len(lines) - 8), len(lines)):
        if index not in picked:
            picked.append(index)
    picked.sort()
    if len(picked) > budget:
        picked = picked[:budget - 8] + picked[-8:]
    shown, last = [], -1
    for index in picked:
        if index != last + 1:
            shown.append("   ...")
        text = lines[index]
        shown.append("   " + (text if len(text) <= WIDTH else text[:WIDTH] + " [...]"))
        last = index
    return shown


def main():
    build = sys.argv[1]
    budget = int(sys.argv[2]) if len(sys.argv) > 2 else 150
    temporary = os.path.join(build, "Testing", "Temporary")
    try:
        with open(os.path.join(temporary, "LastTestsFailed.log"), errors="replace") as failed_file:
            failed = [line.split(":", 1)[1].split("  # ")[0].strip()
                      for line in failed_file if ":" in line]
        with open(os.path.join(temporary, "LastTest.log"), errors="replace") as log_file:
            found = outputs(log_file.read())
    except OSError as error:
        print(f"failed_tests: {error}")
        return
    if not failed:
        return
    print(f"== what the {len(failed)} failed test(s) reported")
    each = max(20, budget // len(failed))
    for name in failed[:max(1, budget // 20)]:
        print(f"-- {name}")
        if name not in found:
            print("   (no output recorded)")
            continue
        for line in brief(found[name], each):
            print(line)


if __name__ == "__main__":
    main()
