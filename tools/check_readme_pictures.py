#!/usr/bin/env python3
"""Checks that the README's pictures (docs/*.png) show the pages as the
build shows them: cuts each picture again with tools/readme_pictures.sh
from the end-to-end roads' captures on GNUstep and compares it with the
committed one, pixel for pixel. The settings page's pass phrase is random
in every run: the inside of its field (GNUstep's text field bezel) is left
out of the comparison, once the field is found at the same place in both.

    check_readme_pictures.py CAPTURES OUT WIZARD

CAPTURES: the roads' captures (build/test_output/e2e); OUT: where the
fresh pictures go, to look at or to copy to docs/; WIZARD: the built
executable, which a capture must be newer than. The CTest test
"readme_pictures" runs it after the two road cases the pictures come from.
Without root the roads skip, and so does this check (exit 77)."""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PICTURES = ["initial-page", "download-page", "settings-page"]
# The picture whose pass phrase field is masked.
MASKED = "settings-page"
SKIP = 77


def load(path):
    """(width, height, rgb bytes) of a PNG, read through ImageMagick."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                         capture_output=True).stdout
    fields = []
    at = 0
    while len(fields) < 4:  # "P6", width, height, maximum
        while ppm[at:at + 1].isspace():
            at += 1
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    data = ppm[at + 1:]
    if fields[0] != b"P6" or len(data) != width * height * 3:
        raise ValueError("cannot read " + path)
    return width, height, data


def pixel(image, x, y):
    width, _, data = image
    at = (y * width + x) * 3
    return data[at:at + 3]


DARK = bytes.fromhex("555555")
LIGHT = bytes.fromhex("aaaaaa")


def pass_phrase_field(image):
    """The inside of the one text field on the page, as (left, top, right,
    bottom), inclusive: GNUstep draws its bezel two pixels dark at the top
    and the left, one pixel light at the bottom and the right. None when
    there is not exactly one field at least 100 pixels wide."""
    width, height, _ = image
    found = []
    for y in range(height - 2):
        x = 0
        while x < width:
            if pixel(image, x, y) != DARK or (x > 0 and pixel(image, x - 1, y) == DARK):
                x += 1
                continue
            end = x
            while end < width and pixel(image, end, y) == DARK:
                end += 1
            if end - x >= 100 and all(pixel(image, c, y + 1) == DARK for c in range(x, end - 1)):
                bottom = y + 2
                while bottom < height and pixel(image, x, bottom) == DARK:
                    bottom += 1
                # Its bottom row is light, as is its right column.
                if (bottom - y >= 10 and bottom < height and pixel(image, x + 2, bottom - 1) == LIGHT
                        and pixel(image, end - 2, y + 3) == LIGHT):
                    found.append((x + 2, y + 2, end - 3, bottom - 2))
            x = end
    return found[0] if len(found) == 1 else None


def compare(committed, fresh, mask):
    """The pixels that differ outside mask: their count and bounding box."""
    width, height, _ = committed
    count, box = 0, None
    for y in range(height):
        row = slice(y * width * 3, (y + 1) * width * 3)
        if committed[2][row] == fresh[2][row]:
            continue
        for x in range(width):
            if mask and mask[0] <= x <= mask[2] and mask[1] <= y <= mask[3]:
                continue
            if pixel(committed, x, y) != pixel(fresh, x, y):
                count += 1
                box = (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)) if box else (x, y, x, y)
    return count, box


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    captures, out, wizard = (os.path.abspath(arg) for arg in sys.argv[1:])
    os.makedirs(out, exist_ok=True)
    for name in PICTURES:
        try:
            os.remove(os.path.join(out, name + ".png"))
        except FileNotFoundError:
            pass
    cut = subprocess.run(["bash", os.path.join(ROOT, "tools/readme_pictures.sh"), captures, out],
                         capture_output=True, text=True)
    print(cut.stdout + cut.stderr, end="")
    # Each capture the script cut from, from its lines "<picture> from <capture>".
    sources = [os.path.join(ROOT, line.split(" from ", 1)[1])
               for line in cut.stdout.splitlines() if " from " in line]
    built = os.path.getmtime(wizard)
    stale = [source for source in sources if os.path.getmtime(source) < built]
    if cut.returncode != 0 or len(sources) != len(PICTURES) or stale:
        why = "no capture of every picture's page newer than %s%s: run the roads on GNUstep first" % (
            wizard, " (older: %s)" % ", ".join(stale) if stale else "")
        if os.geteuid() != 0:
            print(why + "; without root they skip, and so does this check")
            return SKIP
        print(why)
        return 1

    failed = []
    for name in PICTURES:
        committed = load(os.path.join(ROOT, "docs", name + ".png"))
        fresh = load(os.path.join(out, name + ".png"))
        if committed[:2] != fresh[:2]:
            failed.append("%s: %dx%d in docs/, %dx%d now" % (name, committed[0], committed[1],
                                                             fresh[0], fresh[1]))
            continue
        mask = None
        if name == MASKED:
            mask = pass_phrase_field(fresh)
            if mask is None or mask != pass_phrase_field(committed):
                failed.append("%s: the pass phrase field is at %s in docs/, at %s now" % (
                    name, pass_phrase_field(committed), mask))
                continue
        count, box = compare(committed, fresh, mask)
        if count:
            failed.append("%s: %d pixels differ, from %d,%d to %d,%d" % ((name, count) + box))
    for line in failed:
        print(line)
    if failed:
        print("The README's pictures no longer show the pages as the build shows them: look at the "
              "fresh ones in %s, and if they are right, make them with tools/readme_pictures.sh" % out)
        return 1
    print("The README's pictures show the pages as the build shows them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
