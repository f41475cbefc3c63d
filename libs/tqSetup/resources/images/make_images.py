#!/usr/bin/python3
"""Draws the wizard's images: every name of names.txt as "<name>.png" and,
at twice the size, "<name>@2x.png", from the same vector code.

Usage: make_images.py [output directory]   (default: the directory of this file)

Needs Debian's python3-cairo (run it with /usr/bin/python3) and the DejaVu
fonts (fonts-dejavu-core). The PNGs are committed, so a build never runs it.
The look is flat: solid fills, one blue, white marks on it.
"""
import math
import os
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))

BLUE = (0x28 / 255, 0x8C / 255, 0xF4 / 255)  # the white button's text colour
DARK_BLUE = (0x16 / 255, 0x5F / 255, 0xB8 / 255)
GREY = (0xA7 / 255, 0xAE / 255, 0xB7 / 255)
INK = (0x3C / 255, 0x40 / 255, 0x46 / 255)
MUTED = (0x6B / 255, 0x72 / 255, 0x7B / 255)
GREEN = (0x1F / 255, 0xA3 / 255, 0x6B / 255)
TEAL = (0x12 / 255, 0x9C / 255, 0x8E / 255)
RED = (0xD9 / 255, 0x3B / 255, 0x3B / 255)
AMBER = (0xF2 / 255, 0xA7 / 255, 0x1B / 255)
WHITE = (1, 1, 1)

DISPLAY_NAME = "Tessaly Connect"
FONT = "DejaVu Sans"

# Plain sizes in pixels; "@2x" files are twice as large. The buttons'
# backgrounds are stretched as nine slices with corners of 15 x 5 pixels
# (30 x 10 design units), so their rounded corners stay inside that.
SIZES = {
    "bluebtnbg": (40, 20), "whitebtnbg": (40, 20), "graybtnbg": (40, 20),
    "ploxaconnectbanner": (510, 60),  # 1020 x 120 design units
    "ploxaconnect": (264, 56),
    "ploxaconnectsetup": (48, 48),  # the about box asks for 96 design units
    "ploxaviewer": (40, 40), "zivuzuderiz": (40, 40),
    "statusError": (32, 32), "statusQuestion": (32, 32),  # 64 design units
    "statusWarning": (32, 32), "statusInfo": (32, 32),
    "eyeOpen": (24, 24), "eyeClosed": (24, 24),
    "copyToClipboard": (24, 24), "copiedToClipboard": (24, 24),
}
for kind in ("success", "warning", "error", "locked", "default", "preference"):
    SIZES["infoframe_" + kind] = (24, 24)
for i in range(12):
    SIZES["spinner%02d" % i] = (20, 20)  # 40 design units
    SIZES["spinnerblack%02d" % i] = (20, 20)


def rounded_rect(c, x, y, w, h, r):
    c.new_sub_path()
    c.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    c.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    c.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    c.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    c.close_path()


def fill(c, colour, alpha=1.0):
    c.set_source_rgba(*colour, alpha)
    c.fill()


def stroke(c, colour, width, alpha=1.0):
    c.set_source_rgba(*colour, alpha)
    c.set_line_width(width)
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.stroke()


def text(c, s, x, baseline, size, colour, bold=True):
    c.select_font_face(FONT, cairo.FONT_SLANT_NORMAL,
                       cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    c.set_font_size(size)
    c.move_to(x, baseline)
    c.set_source_rgb(*colour)
    c.show_text(s)
    return c.text_extents(s).x_advance


# Button backgrounds: a flat rounded rectangle; the white one has a blue
# outline so that it reads on the white page.
def button(c, w, h, colour, outline=None):
    if outline:
        rounded_rect(c, 0.5, 0.5, w - 1, h - 1, 3.5)
        fill(c, colour)
        rounded_rect(c, 0.5, 0.5, w - 1, h - 1, 3.5)
        stroke(c, outline, 1)
    else:
        rounded_rect(c, 0, 0, w, h, 4)
        fill(c, colour)


# The product's mark: two linked rings, the link between this computer and
# another, on a rounded square.
def mark(c, x, y, s, ground, ink):
    rounded_rect(c, x, y, s, s, s * 0.22)
    fill(c, ground)
    r = s * 0.18
    cy = y + s / 2
    for cx in (x + s * 0.36, x + s * 0.64):
        c.arc(cx, cy, r, 0, 2 * math.pi)
        stroke(c, ink, s * 0.085)
    c.arc(x + s * 0.22, y + s * 0.28, s * 0.045, 0, 2 * math.pi)
    fill(c, ink, 0.8)
    c.arc(x + s * 0.78, y + s * 0.72, s * 0.045, 0, 2 * math.pi)
    fill(c, ink, 0.8)


def banner(c, w, h):
    c.rectangle(0, 0, w, h)
    fill(c, BLUE)
    # A quiet band of connected dots on the right.
    points = [(w * f, h * g) for f, g in ((0.66, 0.70), (0.74, 0.30), (0.82, 0.62),
                                           (0.89, 0.25), (0.95, 0.58), (1.02, 0.35))]
    c.move_to(*points[0])
    for p in points[1:]:
        c.line_to(*p)
    stroke(c, WHITE, h * 0.02, 0.35)
    for px, py in points:
        c.arc(px, py, h * 0.05, 0, 2 * math.pi)
        fill(c, WHITE, 0.45)
    s = h * 0.62
    mark(c, h * 0.30, (h - s) / 2, s, WHITE, BLUE)
    text(c, DISPLAY_NAME, h * 0.30 + s + h * 0.22, h * 0.64, h * 0.36, WHITE)


def logo(c, w, h):
    mark(c, 0, 0, h, BLUE, WHITE)
    x = h + h * 0.25
    x += text(c, "Tessaly", x, h * 0.68, h * 0.40, INK)
    text(c, " Connect", x, h * 0.68, h * 0.40, BLUE, bold=False)


def viewer(c, s):
    rounded_rect(c, 0, 0, s, s, s * 0.22)
    fill(c, BLUE)
    rounded_rect(c, s * 0.18, s * 0.24, s * 0.64, s * 0.42, s * 0.05)
    stroke(c, WHITE, s * 0.07)
    c.move_to(s * 0.5, s * 0.66)
    c.line_to(s * 0.5, s * 0.78)
    c.move_to(s * 0.34, s * 0.78)
    c.line_to(s * 0.66, s * 0.78)
    stroke(c, WHITE, s * 0.07)


def server(c, s):
    rounded_rect(c, 0, 0, s, s, s * 0.22)
    fill(c, TEAL)
    for top in (0.20, 0.43, 0.66):
        rounded_rect(c, s * 0.20, s * top, s * 0.60, s * 0.15, s * 0.03)
        stroke(c, WHITE, s * 0.06)
        c.arc(s * 0.68, s * (top + 0.075), s * 0.03, 0, 2 * math.pi)
        fill(c, WHITE)


def disc(c, s, colour):
    c.arc(s / 2, s / 2, s * 0.46, 0, 2 * math.pi)
    fill(c, colour)


def triangle(c, s, colour):
    c.move_to(s * 0.5, s * 0.07)
    c.line_to(s * 0.95, s * 0.90)
    c.line_to(s * 0.05, s * 0.90)
    c.close_path()
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.set_source_rgb(*colour)
    c.fill_preserve()
    stroke(c, colour, s * 0.08)


def glyph(c, s, ch, colour, size=0.62, y=0.5):
    c.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    c.set_font_size(s * size)
    e = c.text_extents(ch)
    c.move_to(s / 2 - e.x_bearing - e.width / 2, s * y - e.y_bearing - e.height / 2)
    c.set_source_rgb(*colour)
    c.show_text(ch)


def cross(c, s, colour):
    d = s * 0.17
    c.move_to(s / 2 - d, s / 2 - d)
    c.line_to(s / 2 + d, s / 2 + d)
    c.move_to(s / 2 + d, s / 2 - d)
    c.line_to(s / 2 - d, s / 2 + d)
    stroke(c, colour, s * 0.11)


def check(c, s, colour, x=0, y=0, scale=1.0):
    c.move_to(x + s * 0.30 * scale, y + s * 0.52 * scale)
    c.line_to(x + s * 0.44 * scale, y + s * 0.66 * scale)
    c.line_to(x + s * 0.72 * scale, y + s * 0.36 * scale)
    stroke(c, colour, s * 0.11 * scale)


def padlock(c, s):
    c.arc(s / 2, s * 0.42, s * 0.20, math.pi, 2 * math.pi)
    c.line_to(s * 0.70, s * 0.50)
    c.move_to(s * 0.30, s * 0.50)
    c.line_to(s * 0.30, s * 0.42)
    stroke(c, MUTED, s * 0.10)
    rounded_rect(c, s * 0.18, s * 0.46, s * 0.64, s * 0.46, s * 0.08)
    fill(c, MUTED)
    c.arc(s / 2, s * 0.66, s * 0.06, 0, 2 * math.pi)
    fill(c, WHITE)


def gear(c, s):
    teeth = 8
    c.new_path()
    for i in range(teeth * 2):
        a0 = 2 * math.pi * i / (teeth * 2)
        a1 = 2 * math.pi * (i + 1) / (teeth * 2)
        r = s * (0.46 if i % 2 == 0 else 0.34)
        c.arc(s / 2, s / 2, r, a0, a1)
    c.close_path()
    fill(c, MUTED)
    c.arc(s / 2, s / 2, s * 0.14, 0, 2 * math.pi)
    fill(c, WHITE)


def eye(c, s, closed):
    c.move_to(s * 0.08, s * 0.5)
    c.curve_to(s * 0.30, s * 0.18, s * 0.70, s * 0.18, s * 0.92, s * 0.5)
    c.curve_to(s * 0.70, s * 0.82, s * 0.30, s * 0.82, s * 0.08, s * 0.5)
    c.close_path()
    stroke(c, MUTED, s * 0.08)
    c.arc(s / 2, s / 2, s * 0.13, 0, 2 * math.pi)
    fill(c, MUTED)
    if closed:
        c.move_to(s * 0.18, s * 0.84)
        c.line_to(s * 0.82, s * 0.16)
        stroke(c, WHITE, s * 0.20)
        c.move_to(s * 0.18, s * 0.84)
        c.line_to(s * 0.82, s * 0.16)
        stroke(c, MUTED, s * 0.08)


def clipboard(c, s, copied):
    rounded_rect(c, s * 0.20, s * 0.16, s * 0.60, s * 0.74, s * 0.08)
    stroke(c, MUTED, s * 0.08)
    rounded_rect(c, s * 0.36, s * 0.08, s * 0.28, s * 0.15, s * 0.04)
    fill(c, MUTED)
    if copied:
        check(c, s, GREEN, s * 0.12, s * 0.16, 0.78)
    else:
        for y in (0.42, 0.56, 0.70):
            c.move_to(s * 0.34, s * y)
            c.line_to(s * 0.66, s * y)
            stroke(c, MUTED, s * 0.06)


def spinner(c, s, frame, colour):
    for spoke in range(12):
        # The spoke at the frame's position is the head; those behind fade.
        age = (frame - spoke) % 12
        a = 2 * math.pi * spoke / 12 - math.pi / 2
        c.move_to(s / 2 + math.cos(a) * s * 0.24, s / 2 + math.sin(a) * s * 0.24)
        c.line_to(s / 2 + math.cos(a) * s * 0.44, s / 2 + math.sin(a) * s * 0.44)
        stroke(c, colour, s * 0.09, max(0.18, 1.0 - age * 0.075))


def draw(c, name, w, h):
    if name == "bluebtnbg":
        button(c, w, h, BLUE)
    elif name == "whitebtnbg":
        button(c, w, h, WHITE, BLUE)
    elif name == "graybtnbg":
        button(c, w, h, GREY)
    elif name == "ploxaconnectbanner":
        banner(c, w, h)
    elif name == "ploxaconnect":
        logo(c, w, h)
    elif name == "ploxaconnectsetup":
        mark(c, w * 0.04, h * 0.04, w * 0.92, BLUE, WHITE)
    elif name == "ploxaviewer":
        viewer(c, w)
    elif name == "zivuzuderiz":
        server(c, w)
    elif name in ("statusError", "infoframe_error"):
        disc(c, w, RED)
        cross(c, w, WHITE)
    elif name == "statusQuestion":
        disc(c, w, BLUE)
        glyph(c, w, "?", WHITE)
    elif name in ("statusWarning", "infoframe_warning"):
        triangle(c, w, AMBER)
        glyph(c, w, "!", WHITE, 0.55, 0.60)
    elif name in ("statusInfo", "infoframe_default"):
        disc(c, w, BLUE)
        glyph(c, w, "i", WHITE)
    elif name == "infoframe_success":
        disc(c, w, GREEN)
        check(c, w, WHITE)
    elif name == "infoframe_locked":
        padlock(c, w)
    elif name == "infoframe_preference":
        gear(c, w)
    elif name in ("eyeOpen", "eyeClosed"):
        eye(c, w, name == "eyeClosed")
    elif name in ("copyToClipboard", "copiedToClipboard"):
        clipboard(c, w, name == "copiedToClipboard")
    elif name.startswith("spinnerblack"):
        spinner(c, w, int(name[-2:]), INK)
    elif name.startswith("spinner"):
        spinner(c, w, int(name[-2:]), WHITE)
    else:
        raise SystemExit("no drawing for " + name)


def names():
    with open(os.path.join(HERE, "names.txt")) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    for name in names():
        w, h = SIZES[name]
        for scale, suffix in ((1, ""), (2, "@2x")):
            surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w * scale, h * scale)
            c = cairo.Context(surface)
            c.scale(scale, scale)
            draw(c, name, w, h)
            surface.write_to_png(os.path.join(out, name + suffix + ".png"))


if __name__ == "__main__":
    main()
