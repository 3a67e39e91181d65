#!/usr/bin/python3
"""Draws the skins of the Windows program folder fixture: a member's own Skin folder.

    tools/make-fixture-skins.py [FOLDER]

writes into FOLDER (default tests/fixtures/windows-folder/Skin) three skins as a member of the
Windows program keeps them, each with a layout of its own:

  midori.skn   five pictures, thick bars; the bitmaps beside it, 24-bit; a file written by
               hand, with blank lines, spaces after commas and labels in Japanese
  Yoru.skn     seven pictures (two decorations), thin bars; the bitmaps in Yoru\\, 8-bit with a
               palette of 256 colours; two of them named in other cases than the files have
  夕焼け.skn   six pictures; the bitmaps in 夕焼け\\ under Japanese names, one of them 表札.bmp
               (whose Shift-JIS holds the backslash byte), 24-bit and 8-bit mixed

The .skn files are Shift-JIS with CR LF, as the Windows program's members wrote them; the file
names are UTF-8, as a Windows folder copied to Linux has them. Yellow (255, 255, 0) is the key
colour the pictures are drawn on. Written by hand, without an image library, so that the bytes
are the same wherever the script runs.
"""
import math
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    ROOT, "tests", "fixtures", "windows-folder", "Skin")
KEY = (255, 255, 0)


class Picture:
    """Pixels on the key colour, drawn with a few plain shapes."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[KEY] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rounded(self, x0, y0, x1, y1, r, colour_at):
        """A rectangle with rounded corners, each row in colour_at(row from the top, 0..1)."""
        for y in range(y0, y1 + 1):
            c = colour_at((y - y0) / max(1, y1 - y0))
            for x in range(x0, x1 + 1):
                cx = min(max(x, x0 + r), x1 - r)
                cy = min(max(y, y0 + r), y1 - r)
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=2):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            for d in range(width):
                self.put(round(x) + d // 2, round(y) + d - d // 2, c)

    def box(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def star(self, cx, cy, r, c):
        """A five-pointed star."""
        pts = []
        for k in range(10):
            a = math.pi / 2 + k * math.pi / 5
            rr = r if k % 2 == 0 else r * 0.45
            pts.append((cx + rr * math.cos(a), cy - rr * math.sin(a)))
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                inside = False
                for i in range(10):
                    (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % 10]
                    if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                        inside = not inside
                if inside:
                    self.put(x, y, c)


def mix(a, b, t, steps=None):
    """The colour between a and b, t from 0 to 1; in `steps` bands when given (for palettes)."""
    if steps:
        t = round(t * (steps - 1)) / (steps - 1)
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def bmp(p, bits):
    """The picture as a Windows bitmap: bottom-up rows, 24-bit or 8-bit with 256 colours."""
    if bits == 24:
        stride = (p.w * 3 + 3) // 4 * 4
        rows = b"".join(
            b"".join(bytes((c[2], c[1], c[0])) for c in row).ljust(stride, b"\0")
            for row in reversed(p.px))
        palette = b""
    else:
        colours = sorted({c for row in p.px for c in row})
        assert len(colours) <= 256, len(colours)
        index = {c: i for i, c in enumerate(colours)}
        palette = b"".join(bytes((c[2], c[1], c[0], 0)) for c in colours).ljust(1024, b"\0")
        stride = (p.w + 3) // 4 * 4
        rows = b"".join(bytes(index[c] for c in row).ljust(stride, b"\0")
                        for row in reversed(p.px))
    data_at = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, p.w, p.h, 1, bits, 0, len(rows), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", data_at + len(rows), 0, 0, data_at) + info + palette + rows


def handle(w, h, light, dark, mark):
    p = Picture(w, h)
    p.rounded(0, 0, w - 1, h + 10, 10, lambda t: mix(light, dark, t, 12))
    r = h // 2 - 4
    p.disc(h // 2, h // 2, r, dark)
    p.disc(h // 2, h // 2, r - 3, mark)
    for dy in (-5, 0, 5):  # the menu's three lines
        p.line(h // 2 - r + 6, h // 2 + dy, h // 2 + r - 6, h // 2 + dy, dark)
    return p


def buttons(w, h, light, dark, face, off):
    """Three round buttons: iconize (a bar), full screen (a square), take the skin off (a cross)."""
    p = Picture(w, h)
    p.rounded(0, 0, w - 1, h + 10, 10, lambda t: mix(light, dark, t, 12))
    step = w // 3
    r = min(step, h) // 2 - 3
    centres = [step // 2 + i * step for i in range(3)]
    for i, cx in enumerate(centres):
        cy = h // 2
        p.disc(cx, cy, r, dark)
        p.disc(cx, cy, r - 2, off if i == 2 else face)
        s = r // 2
        if i == 0:
            p.line(cx - s, cy + s - 1, cx + s, cy + s - 1, (255, 255, 255))
        elif i == 1:
            for x0, y0, x1, y1 in ((-s, -s, s, -s), (-s, s, s, s), (-s, -s, -s, s), (s, -s, s, s)):
                p.line(cx + x0, cy + y0, cx + x1, cy + y1, (255, 255, 255))
        else:
            p.line(cx - s, cy - s, cx + s, cy + s, (255, 255, 255))
            p.line(cx + s, cy - s, cx - s, cy + s, (255, 255, 255))
    return p, [(cx - r, h // 2 - r, cx + r, h // 2 + r) for cx in centres]


def grip(n, dark, light):
    p = Picture(n, n)
    for y in range(n):
        for x in range(n):
            if x + y >= n - 1:
                p.put(x, y, dark)
    for k in (6, 11, 16):
        p.line(n - 3, n - k, n - k, n - 3, light)
    return p


def icon(n, dark, face, light):
    p = Picture(n, n)
    c = n // 2
    p.disc(c, c, c - 1, dark)
    for k in range(c - 4, 0, -2):
        p.disc(c - (c - k) // 5, c - (c - k) // 4, k, mix(face, light, 1 - k / c, 8))
    return p


def skn(bars, pictures, hot, colours, labels, comma=",", gap=None):
    """A .skn file's text: bar records, pictures, the hot spots and the colours; gap "" puts a
    blank line between the parts."""
    j = lambda nums: comma.join(str(n) for n in nums)
    out = []
    for start, middle, end, thick, extra, dx, dy in bars:
        out.append(j([*start, *middle, *end, thick, extra]))
        out.append(j([dx, dy]))
    out.append(gap)
    out.append(str(len(pictures)))
    for name, dx, dy in pictures:
        out += [name, j([dx, dy])]
    out += [gap, labels[0]] + [j(r) for r in hot]
    out += [gap, labels[1]] + [j(c) for c in colours]
    text = "\r\n".join(x for x in out if x is not None) + "\r\n"
    return text.encode("shift_jis")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def midori():
    light, dark, face = (170, 225, 150), (30, 100, 45), (90, 170, 80)
    pics = {
        "midori_handle.bmp": (handle(160, 30, light, dark, face), 24),
        "midori_grip.bmp": (grip(24, dark, light), 24),
        "midori_icon.bmp": (icon(56, dark, face, (235, 250, 230)), 24),
    }
    btn, spots = buttons(96, 28, light, dark, face, (200, 80, 60))
    pics["midori_btn.bmp"] = (btn, 24)
    # Written by hand: blank lines between the parts and a blank after each comma (formatted
    # input skips blanks before a number, never before a comma).
    bar = ((30, 100, 45), (170, 225, 150), (30, 100, 45))
    text = skn(
        bars=[(*bar, 12, 24, -12, 0), (*bar, 12, 0, 0, 0), (*bar, 12, 24, -12, 0),
              (*bar, 12, 0, -12, 0)],
        pictures=[("midori_handle.bmp", -12, -12), ("midori_btn.bmp", 12, -12),
                  ("midori_btn.bmp", 12, -12), ("midori_grip.bmp", -6, -6),
                  ("midori_icon.bmp", 0, 26)],
        hot=[(3, 3, 26, 26)] + list(spots),
        colours=[(240, 250, 238), (60, 120, 70), (90, 150, 95)],
        labels=["[ホットスポット：メニュー、アイコン化、最大化、スキン解除]",
                "[色：ブラウザ、ツールバー、アドイン]"],
        comma=", ", gap="")
    return text, pics


def yoru():
    light, dark, face = (70, 80, 150), (12, 14, 48), (40, 50, 120)
    btn, spots = buttons(120, 36, light, dark, face, (170, 40, 90))
    moon = Picture(48, 48)
    moon.disc(24, 24, 22, (250, 235, 160))
    moon.disc(33, 18, 19, KEY)
    stars = Picture(80, 20)
    for x, r in ((10, 8), (34, 6), (56, 9), (72, 5)):
        stars.star(x, 10, r, (255, 250, 210))
    pics = {
        "Yoru/Handle.bmp": (handle(220, 40, light, dark, face), 8),
        "Yoru/Buttons.bmp": (btn, 8),
        "Yoru/Grip.bmp": (grip(32, dark, light), 8),
        "Yoru/Icon.bmp": (icon(64, dark, face, (200, 210, 255)), 8),
        "Yoru/Moon.bmp": (moon, 8),
        "Yoru/Stars.bmp": (stars, 8),
    }
    text = skn(
        bars=[((12, 14, 48), (90, 100, 190), (12, 14, 48), 4, 8, -4, 0),
              ((12, 14, 48), (90, 100, 190), (12, 14, 48), 4, 0, 0, 0),
              ((12, 14, 48), (60, 70, 150), (12, 14, 48), 4, 8, -4, 0),
              ((12, 14, 48), (60, 70, 150), (12, 14, 48), 4, 0, -4, 0)],
        # Windows found a file whatever the case of its letters: two names differ in case
        # from the files they name.
        pictures=[("YORU\\handle.bmp", 40, -4), ("Yoru\\Buttons.bmp", -40, -4),
                  ("Yoru\\Buttons.bmp", -40, -4), ("Yoru\\Grip.bmp", -12, -12),
                  ("Yoru\\Icon.bmp", 0, 24), ("Yoru\\MOON.BMP", 300, -2),
                  ("Yoru\\Stars.bmp", 380, -10)],
        hot=[(6, 6, 34, 34)] + list(spots),
        colours=[(225, 228, 245), (24, 28, 80), (40, 48, 110)],
        labels=["[HotSpot]", "[Color]"])
    return text, pics


def yuuyake():
    light, dark, face = (255, 200, 120), (150, 50, 40), (230, 120, 60)
    btn, spots = buttons(108, 32, light, dark, face, (120, 40, 120))
    plate = Picture(100, 30)
    plate.rounded(0, 0, 99, 29, 6, lambda t: mix((120, 70, 40), (80, 40, 20), t, 6))
    plate.box(6, 6, 93, 23, (245, 225, 190))
    for x in range(14, 88, 12):  # the name plate's letters, as strokes
        plate.line(x, 10, x + 6, 19, (80, 40, 20))
    folder = "夕焼け"
    pics = {
        f"{folder}/取っ手.bmp": (handle(260, 44, light, dark, face), 24),
        f"{folder}/ボタン.bmp": (btn, 8),
        f"{folder}/つまみ.bmp": (grip(28, dark, light), 24),
        f"{folder}/アイコン.bmp": (icon(60, dark, face, (255, 240, 200)), 8),
        f"{folder}/表札.bmp": (plate, 8),
    }
    text = skn(
        bars=[((255, 170, 60), (220, 60, 40), (110, 40, 110), 6, 12, -6, 0),
              ((255, 170, 60), (220, 60, 40), (110, 40, 110), 6, 6, 0, -6),
              ((110, 40, 110), (220, 60, 40), (255, 170, 60), 6, 12, -6, 0),
              ((255, 170, 60), (220, 60, 40), (110, 40, 110), 6, 6, -6, -6)],
        pictures=[(f"{folder}\\取っ手.bmp", -6, -6), (f"{folder}\\ボタン.bmp", 6, -6),
                  (f"{folder}\\ボタン.bmp", 6, -6), (f"{folder}\\つまみ.bmp", -8, -8),
                  (f"{folder}\\アイコン.bmp", 0, 16), (f"{folder}\\表札.bmp", 300, -8)],
        hot=[(8, 8, 36, 36)] + list(spots),
        colours=[(255, 248, 240), (160, 70, 50), (190, 100, 70)],
        labels=["[ホットスポット]", "[カラー]"], gap="")
    return text, pics


def main():
    for name, (text, pics) in (("midori.skn", midori()), ("Yoru.skn", yoru()),
                               ("夕焼け.skn", yuuyake())):
        write(os.path.join(OUT, name), text)
        for file, (picture, bits) in pics.items():
            write(os.path.join(OUT, file), bmp(picture, bits))


if __name__ == "__main__":
    main()
