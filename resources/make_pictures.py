#!/usr/bin/env python3
"""Generate the small XPM pictures used by Brevalo.

Run from any directory:  python3 resources/make_pictures.py
The .xpm files are written next to this script (glyphs/, icons/, pictures/)
and brevalo.qrc is regenerated to list them. The program's icon is also
written for the desktop's icon theme (hicolor/): as an SVG of its 32-pixel
picture and as PNGs of 16 to 256 pixels, each pixel of the picture an even
square.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- colours
NONE = None
K = "#000000"   # black outline
W = "#FFFFFF"
LG = "#C0C0C0"  # light grey
DG = "#808080"  # dark grey
R = "#FF0000"
DR = "#800000"
G = "#008000"   # dark green
LI = "#00FF00"  # lime
B = "#0000FF"
NV = "#000080"  # navy
Y = "#FFFF00"
OL = "#808000"  # olive
CY = "#00FFFF"
TE = "#008080"
BLUE_LT = "#6B8CFF"

# window icon accents
TEAL = "#16BABE"
TEAL_LT = "#7FDDE0"
TEAL_DK = "#0E7C7F"
ORANGE = "#FF8000"
ORANGE_LT = "#FFB366"
ORANGE_DK = "#A85400"


# ---------------------------------------------------------------- canvas
class Canvas:
    def __init__(self, w, h, bg=NONE):
        self.w = w
        self.h = h
        self.p = [[bg] * w for _ in range(h)]

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def px(self, x, y, c):
        if self.inside(x, y):
            self.p[y][x] = c

    def get(self, x, y):
        return self.p[y][x]

    def hline(self, x0, x1, y, c):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.px(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.px(x, y, c)

    def rect(self, x0, y0, x1, y1, outline=None, fill=None):
        """Inclusive rectangle."""
        if fill is not None:
            for y in range(y0, y1 + 1):
                self.hline(x0, x1, y, fill)
        if outline is not None:
            self.hline(x0, x1, y0, outline)
            self.hline(x0, x1, y1, outline)
            self.vline(x0, y0, y1, outline)
            self.vline(x1, y0, y1, outline)

    def line(self, x0, y0, x1, y1, c):
        dx = abs(x1 - x0)
        dy = -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.px(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def stamp(self, x, y, art, colours):
        """Paint ASCII art; characters missing from `colours` are skipped."""
        for j, row in enumerate(art):
            for i, ch in enumerate(row):
                if ch in colours:
                    self.px(x + i, y + j, colours[ch])

    def mask_fill(self, mask, fill, outline=K):
        """Fill a set of (x, y) pixels; pixels on its border get `outline`."""
        for (x, y) in mask:
            edge = False
            for (dx, dy) in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if (x + dx, y + dy) not in mask:
                    edge = True
                    break
            self.px(x, y, outline if (edge and outline is not None) else fill)

    # -- anti-alias free geometric helpers for the larger pictures
    def shape(self, test, c, box=None):
        x0, y0, x1, y1 = box if box else (0, 0, self.w - 1, self.h - 1)
        x0 = max(0, int(x0))
        y0 = max(0, int(y0))
        x1 = min(self.w - 1, int(math.ceil(x1)))
        y1 = min(self.h - 1, int(math.ceil(y1)))
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if test(x + 0.5, y + 0.5):
                    self.p[y][x] = c

    def ellipse(self, cx, cy, rx, ry, c):
        self.shape(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0,
                   c, (cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1))

    def leaf(self, cx, cy, rx, ry, angle, c):
        ca, sa = math.cos(angle), math.sin(angle)

        def test(x, y):
            u = (x - cx) * ca + (y - cy) * sa
            v = -(x - cx) * sa + (y - cy) * ca
            return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

        r = max(rx, ry) + 1
        self.shape(test, c, (cx - r, cy - r, cx + r, cy + r))

    def circle(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def polygon(self, pts, c):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def test(x, y):
            inside = False
            n = len(pts)
            for i in range(n):
                xa, ya = pts[i]
                xb, yb = pts[(i + 1) % n]
                if (ya > y) != (yb > y):
                    xi = xa + (y - ya) * (xb - xa) / (yb - ya)
                    if x < xi:
                        inside = not inside
            return inside

        self.shape(test, c, (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1))

    def thick(self, x0, y0, x1, y1, width, c):
        r = width / 2.0

        def test(x, y):
            vx, vy = x1 - x0, y1 - y0
            l2 = vx * vx + vy * vy
            t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((x - x0) * vx + (y - y0) * vy) / l2))
            px, py = x0 + t * vx, y0 + t * vy
            return (x - px) ** 2 + (y - py) ** 2 <= r * r

        self.shape(test, c, (min(x0, x1) - r - 1, min(y0, y1) - r - 1,
                             max(x0, x1) + r + 1, max(y0, y1) + r + 1))


def art_mask(art, ch="X", dx=0, dy=0):
    return {(x + dx, y + dy) for y, row in enumerate(art)
            for x, c in enumerate(row) if c == ch}


# ---------------------------------------------------------------- XPM output
SYMBOLS = (" .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyz"
           "ABCDEFGHIJKLMNOPQRSTUVWXYZ`")


def write_xpm(canvas, relpath):
    name = os.path.splitext(os.path.basename(relpath))[0] + "_xpm"
    colours = []
    for row in canvas.p:
        for c in row:
            if c not in colours:
                colours.append(c)
    # transparent first, then the rest sorted for stable output
    colours.sort(key=lambda c: (c is not None, c or ""))
    if len(colours) > len(SYMBOLS):
        raise ValueError("too many colours in " + relpath)
    sym = {c: SYMBOLS[i] for i, c in enumerate(colours)}
    lines = ["/* XPM */", "static const char *const %s[] = {" % name,
             '"%d %d %d 1",' % (canvas.w, canvas.h, len(colours))]
    for c in colours:
        lines.append('"%s c %s",' % (sym[c], "None" if c is None else c))
    rows = ['"%s"' % "".join(sym[c] for c in row) for row in canvas.p]
    lines.append(",\n".join(rows))
    lines.append("};")
    path = os.path.join(HERE, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return relpath


# ---------------------------------------------------------------- glyph parts
TICK_9 = [
    ".........",
    "........G",
    ".......GG",
    "G.....GG.",
    "GG...GG..",
    ".GG.GG...",
    "..GGGG...",
    "...GG....",
    ".........",
]


def box_stack(c, ticked):
    # three check boxes stacked like cards, the front one bottom-left
    c.rect(4, 0, 14, 10, K, W)
    c.rect(2, 2, 12, 12, K, W)
    c.rect(0, 4, 10, 14, K, W)
    if ticked:
        c.stamp(1, 5, TICK_9, {"G": G})


def printer(c, ox=0, oy=0, out_sheet=True):
    # paper fed in at the top
    c.rect(ox + 4, oy + 0, ox + 10, oy + 5, K, W)
    c.hline(ox + 6, ox + 8, oy + 2, DG)
    c.hline(ox + 6, ox + 8, oy + 4, DG)
    # body
    c.rect(ox + 0, oy + 5, ox + 14, oy + 11, K, LG)
    c.hline(ox + 1, ox + 13, oy + 6, W)
    c.vline(ox + 1, oy + 6, oy + 10, W)
    c.hline(ox + 1, ox + 13, oy + 10, DG)
    c.vline(ox + 13, oy + 7, oy + 10, DG)
    c.px(ox + 12, oy + 7, LI)
    c.px(ox + 11, oy + 7, DG)
    if out_sheet:
        c.rect(ox + 3, oy + 8, ox + 11, oy + 14, K, W)
        c.hline(ox + 5, ox + 9, oy + 10, DG)
        c.hline(ox + 5, ox + 9, oy + 12, DG)


def folder(c, x0, y0, x1, y1, tab_w):
    # tab
    c.rect(x0, y0, x0 + tab_w, y0 + 2, K, Y)
    c.hline(x0 + 1, x0 + tab_w - 1, y0 + 1, W)
    # body
    c.rect(x0, y0 + 2, x1, y1, K, Y)
    c.hline(x0 + 1, x1 - 1, y0 + 3, W)
    c.vline(x0 + 1, y0 + 3, y1 - 1, W)
    c.hline(x0 + 1, x1 - 1, y1 - 1, OL)
    c.vline(x1 - 1, y0 + 4, y1 - 1, OL)


PLUS_8 = [
    "..kkkk..",
    "..kGGk..",
    "kkkGGkkk",
    "kGGGGGGk",
    "kGGGGGGk",
    "kkkGGkkk",
    "..kGGk..",
    "..kkkk..",
]

MINUS_8 = [
    "kkkkkkkk",
    "kRRRRRRk",
    "kRRRRRRk",
    "kkkkkkkk",
]


# ---------------------------------------------------------------- glyphs
def g_check_all():
    c = Canvas(15, 15)
    box_stack(c, True)
    return c


def g_uncheck_all():
    c = Canvas(15, 15)
    box_stack(c, False)
    return c


def g_print_group():
    c = Canvas(15, 15)
    printer(c)
    return c


def g_print_all():
    c = Canvas(15, 15)
    # printer pushed up, a fanned stack of printed pages in front
    c.rect(4, 0, 10, 3, K, W)
    c.hline(6, 8, 2, DG)
    c.rect(0, 3, 14, 8, K, LG)
    c.hline(1, 13, 4, W)
    c.vline(1, 4, 7, W)
    c.hline(1, 13, 7, DG)
    c.vline(13, 5, 7, DG)
    c.px(12, 5, LI)
    for i, (x, y) in enumerate(((6, 6), (4, 7), (2, 8))):
        c.rect(x, y, x + 7, y + 6, K, W)
        if i == 2:
            c.hline(x + 2, x + 5, y + 2, DG)
            c.hline(x + 2, x + 5, y + 4, DG)
    return c


def g_print_found():
    c = Canvas(15, 15)
    printer(c, out_sheet=False)
    c.rect(3, 11, 11, 12, K, W)
    # magnifying glass over the front of the printer
    glass = [
        "..kkk..",
        ".kCCCk.",
        "kCWCCCk",
        "kCCCCCk",
        "kCCCCCk",
        ".kCCCk.",
        "..kkk..",
    ]
    c.stamp(6, 6, glass, {"k": K, "C": CY, "W": W})
    for (x, y) in ((11, 11), (12, 11), (12, 12), (13, 12), (13, 13), (14, 13), (14, 14)):
        c.px(x, y, K)
    return c


def g_delete_checked():
    c = Canvas(15, 15)
    # record lines
    for y in (1, 4, 7, 10, 13):
        c.hline(1, 13, y, K)
        c.hline(1, 13, y + 1, DG)
    # a bolder X: two pixels wide red strokes with dark red border
    x_art = [
        "DD.........DD",
        "DRD.......DRD",
        "DRRD.....DRRD",
        ".DRRD...DRRD.",
        "..DRRD.DRRD..",
        "...DRRDRRD...",
        "....DRRRD....",
        "...DRRDRRD...",
        "..DRRD.DRRD..",
        ".DRRD...DRRD.",
        "DRRD.....DRRD",
        "DRD.......DRD",
        "DD.........DD",
    ]
    c.stamp(1, 1, x_art, {"D": DR, "R": R})
    return c


def g_new_group():
    c = Canvas(15, 15)
    folder(c, 0, 1, 13, 12, 5)
    c.stamp(7, 7, PLUS_8, {"k": K, "G": LI})
    return c


def g_delete_group():
    c = Canvas(15, 15)
    folder(c, 0, 1, 13, 12, 5)
    c.stamp(7, 9, MINUS_8, {"k": K, "R": R})
    return c


def document(c, x0, y0, x1, y1, ear=3):
    """White sheet with a folded top-right corner."""
    mask = set()
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if x - (x1 - ear) > y - y0:
                continue
            mask.add((x, y))
    c.mask_fill(mask, W, K)
    # the fold itself
    for i in range(ear + 1):
        c.px(x1 - ear, y0 + i, K)
        c.px(x1 - ear + i, y0 + ear, K)
    for j in range(1, ear):
        for i in range(1, j + 1):
            c.px(x1 - ear + i, y0 + j, LG)


def arrow_mask(tail_x, tip_x, cy, shaft_half, head_half, head_len):
    m = set()
    head_start = tip_x - head_len
    for x in range(tail_x, head_start):
        for y in range(cy - shaft_half, cy + shaft_half + 1):
            m.add((x, y))
    for x in range(head_start, tip_x + 1):
        h = int(round(head_half * (tip_x - x) / float(head_len)))
        for y in range(cy - h, cy + h + 1):
            m.add((x, y))
    return m


def g_import():
    c = Canvas(15, 15)
    document(c, 5, 0, 14, 14, ear=3)
    for y in (5, 7, 9, 11):
        c.hline(9, 12, y, DG)
    c.mask_fill(arrow_mask(0, 11, 8, 2, 5, 5), B, K)
    return c


def g_help():
    c = Canvas(21, 21)
    q = [
        ".....................",
        "......XXXXXXXXX......",
        "....XXXXXXXXXXXXX....",
        "...XXXXXXXXXXXXXXX...",
        "..XXXXXXX...XXXXXXX..",
        "..XXXXXX.....XXXXXX..",
        "..XXXXX.......XXXXX..",
        "...XXX........XXXXX..",
        ".............XXXXXX..",
        "...........XXXXXXX...",
        "..........XXXXXXX....",
        ".........XXXXXX......",
        "........XXXXXX.......",
        "........XXXXX........",
        "........XXXXX........",
        ".....................",
        "........XXXXX........",
        "........XXXXX........",
        "........XXXXX........",
        "........XXXXX........",
        ".....................",
    ]
    mask = art_mask(q)
    c.mask_fill(mask, B, K)
    # bevel: light on the upper-left inner edge
    for (x, y) in mask:
        if c.get(x, y) != B:
            continue
        if c.get(x, y - 1) == K or c.get(x - 1, y) == K:
            c.px(x, y, BLUE_LT)
    return c


def g_import_marked():
    c = Canvas(28, 24)
    # folder on the right
    c.rect(9, 3, 17, 6, K, Y)
    c.hline(10, 16, 4, W)
    c.rect(9, 6, 27, 23, K, Y)
    c.hline(10, 26, 7, W)
    c.vline(10, 7, 22, W)
    c.hline(10, 26, 22, OL)
    c.vline(26, 8, 22, OL)
    # arrow going into the folder
    c.mask_fill(arrow_mask(0, 18, 15, 2, 6, 6), LI, K)
    return c


# ---------------------------------------------------------------- icons
def notebook(c, size):
    if size == 16:
        # cover, visible as a spine on the left and an edge at the bottom
        c.rect(1, 0, 15, 15, K, TEAL)
        c.hline(2, 14, 14, TEAL_DK)
        # page
        c.rect(5, 0, 15, 13, K, W)
        for y in (3, 5, 7, 9, 11):
            c.hline(8, 13, y, TEAL)
        c.vline(7, 1, 12, ORANGE)
        # spiral rings
        for y in (2, 6, 10):
            c.stamp(0, y, ["kOOOOOO", ".kDDDDk"],
                    {"k": K, "O": ORANGE, "D": ORANGE_DK})
    else:
        # cover with a slight 3-D edge
        c.rect(4, 1, 30, 31, K, TEAL)
        c.vline(5, 2, 30, TEAL_LT)
        c.hline(5, 29, 2, TEAL_LT)
        c.hline(5, 29, 30, TEAL_DK)
        c.vline(29, 3, 30, TEAL_DK)
        # page with a little shadow
        c.rect(10, 4, 28, 28, DG, DG)
        c.rect(9, 3, 27, 27, K, W)
        for y in (8, 11, 14, 17, 20, 23):
            c.hline(14, 25, y, TEAL)
        c.vline(13, 4, 26, ORANGE)
        # orange bookmark ribbon hanging from the bottom
        c.rect(22, 27, 25, 31, K, ORANGE)
        c.px(23, 31, NONE)
        c.px(24, 31, NONE)
        c.px(23, 30, K)
        c.px(24, 30, K)
        c.vline(23, 28, 29, ORANGE_LT)
        # spiral rings
        ring = [
            ".kkkkkkkkk.",
            "kOOOOOOOOOk",
            "kDDDDDDDDDk",
            ".kkkkkkkkk.",
        ]
        for y in (4, 9, 14, 19, 24):
            c.stamp(1, y, ring, {"k": K, "O": ORANGE_LT, "D": ORANGE})
    return c


def i_app16():
    return notebook(Canvas(16, 16), 16)


def i_app32():
    return notebook(Canvas(32, 32), 32)


def i_tray32():
    return notebook(Canvas(32, 32), 32)


# ---------------------------------------------------------------- dedication
def p_dedication():
    W_, H_ = 334, 265
    sky = "#A8DCF4"
    sky_hi = "#CDEBFA"
    sun = "#FFE23A"
    ray = "#FF9A1A"
    ink = "#2B1D0E"
    hill_far = "#8FD16A"
    hill_mid = "#55B046"
    hill_near = "#2F8A34"
    cloud = "#FFFFFF"
    cloud_sh = "#D6E6F2"
    red = "#E8363A"
    pink = "#F27AB8"
    violet = "#8C5FD6"
    cheek = "#FFB0A0"
    c = Canvas(W_, H_, sky)

    # a lighter sky near the horizon
    c.shape(lambda x, y: y > 150, sky_hi, (0, 150, W_ - 1, H_ - 1))

    # sun with rays and a friendly face
    sx, sy, sr = 88, 82, 38
    for k in range(12):
        a = k * math.pi / 6 + math.pi / 12
        ca, sa = math.cos(a), math.sin(a)
        pa = (sx + ca * (sr + 6) - sa * 9, sy + sa * (sr + 6) + ca * 9)
        pb = (sx + ca * (sr + 6) + sa * 9, sy + sa * (sr + 6) - ca * 9)
        tip = (sx + ca * (sr + 30), sy + sa * (sr + 30))
        c.polygon([pa, tip, pb], ray)
    c.circle(sx, sy, sr + 3, ink)
    c.circle(sx, sy, sr, sun)
    c.ellipse(sx - 13, sy - 8, 4, 6, ink)
    c.ellipse(sx + 13, sy - 8, 4, 6, ink)
    c.ellipse(sx - 22, sy + 8, 7, 4, cheek)
    c.ellipse(sx + 22, sy + 8, 7, 4, cheek)
    # smile: lower half of a ring
    c.shape(lambda x, y: y > sy + 4 and
            18 ** 2 <= (x - sx) ** 2 + (y - sy - 2) ** 2 <= 22 ** 2,
            ink, (sx - 24, sy, sx + 24, sy + 26))

    # clouds
    def cloud_at(cx, cy, s):
        parts = [(-28, 6, 20, 15), (-6, -6, 24, 20), (20, 2, 22, 17), (40, 10, 15, 11)]
        for (dx, dy, rx, ry) in parts:
            c.ellipse(cx + dx * s, cy + dy * s, rx * s + 2, ry * s + 2, ink)
        for (dx, dy, rx, ry) in parts:
            c.ellipse(cx + dx * s, cy + dy * s + 3, rx * s, ry * s, cloud_sh)
        for (dx, dy, rx, ry) in parts:
            c.ellipse(cx + dx * s, cy + dy * s, rx * s, ry * s - 2, cloud)

    cloud_at(238, 58, 1.0)
    cloud_at(196, 128, 0.6)

    # hills, back to front, each with a dark rim
    for (cx, cy, rx, ry, col) in ((250, 250, 170, 105, hill_far),
                                  (40, 255, 190, 95, hill_mid),
                                  (230, 300, 230, 105, hill_near)):
        c.ellipse(cx, cy, rx + 3, ry + 3, ink)
        c.ellipse(cx, cy, rx, ry, col)

    # a bouquet of flowers in the front
    flowers = [
        (56, 204, 16, red, sun),
        (98, 186, 18, pink, ray),
        (138, 212, 15, violet, sun),
        (266, 198, 17, red, sun),
        (304, 222, 14, pink, ray),
    ]
    for (fx, fy, r, petal, centre) in flowers:
        c.thick(fx, fy + r, fx + 4, H_ + 2, 7, ink)
        c.thick(fx, fy + r, fx + 4, H_ + 2, 3, hill_near)
        # a leaf on the stem
        lx, ly = fx + 13, fy + r + 20
        c.leaf(lx, ly, 12, 6, -0.5, ink)
        c.leaf(lx, ly, 10, 4, -0.5, hill_far)
        for k in range(6):
            a = k * math.pi / 3
            c.circle(fx + math.cos(a) * r * 0.85, fy + math.sin(a) * r * 0.85,
                     r * 0.62 + 2, ink)
        for k in range(6):
            a = k * math.pi / 3
            c.circle(fx + math.cos(a) * r * 0.85, fy + math.sin(a) * r * 0.85,
                     r * 0.62, petal)
        c.circle(fx, fy, r * 0.5 + 2, ink)
        c.circle(fx, fy, r * 0.5, centre)
    return c


# ---------------------------------------------------------------- main
PICTURES = [
    ("glyphs/check_all.xpm", g_check_all),
    ("glyphs/uncheck_all.xpm", g_uncheck_all),
    ("glyphs/print_group.xpm", g_print_group),
    ("glyphs/delete_checked.xpm", g_delete_checked),
    ("glyphs/print_all.xpm", g_print_all),
    ("glyphs/new_group.xpm", g_new_group),
    ("glyphs/delete_group.xpm", g_delete_group),
    ("glyphs/print_found.xpm", g_print_found),
    ("glyphs/import.xpm", g_import),
    ("glyphs/help.xpm", g_help),
    ("glyphs/import_marked.xpm", g_import_marked),
    ("icons/app16.xpm", i_app16),
    ("icons/app32.xpm", i_app32),
    ("icons/tray32.xpm", i_tray32),
    ("pictures/dedication.xpm", p_dedication),
]


def write_qrc(paths):
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <qresource prefix="/">']
    for p in paths:
        lines.append("        <file>%s</file>" % p)
    lines += ["    </qresource>", "</RCC>"]
    with open(os.path.join(HERE, "brevalo.qrc"), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------- icon theme
APP_ID = "sk.qel.Brevalo"


def rgba(c):
    if c is None:
        return (0, 0, 0, 0)
    return (int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16), 255)


def write_png(canvas, scale, relpath):
    rows = []
    for row in canvas.p:
        line = b"".join(bytes(rgba(c)) * scale for c in row)
        rows.extend([b"\x00" + line] * scale)
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    w, h = canvas.w * scale, canvas.h * scale
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    path = os.path.join(HERE, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def write_svg(canvas, relpath):
    # One rectangle for each run of a colour along a row.
    rects = []
    for y, row in enumerate(canvas.p):
        x = 0
        while x < canvas.w:
            c = row[x]
            end = x
            while end < canvas.w and row[end] == c:
                end += 1
            if c is not None:
                rects.append('<rect x="%d" y="%d" width="%d" height="1" fill="%s"/>' % (x, y, end - x, c))
            x = end
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
             'shape-rendering="crispEdges">' % (canvas.w * 8, canvas.h * 8, canvas.w, canvas.h)]
    lines += ["  " + r for r in rects]
    lines.append("</svg>")
    path = os.path.join(HERE, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_icon_theme():
    small, large = i_app16(), i_app32()
    # size: (picture, scale)
    sizes = {16: (small, 1), 32: (large, 1), 48: (small, 3), 64: (large, 2), 128: (large, 4), 256: (large, 8)}
    for size, (canvas, scale) in sorted(sizes.items()):
        rel = "hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID)
        write_png(canvas, scale, rel)
        print("%-28s %dx%d" % (rel, size, size))
    rel = "hicolor/scalable/apps/%s.svg" % APP_ID
    write_svg(large, rel)
    print("%-28s scalable" % rel)


def main():
    written = []
    for rel, make in PICTURES:
        canvas = make()
        written.append(write_xpm(canvas, rel))
        print("%-28s %dx%d" % (rel, canvas.w, canvas.h))
    write_qrc(written)
    write_icon_theme()


if __name__ == "__main__":
    main()
