#!/usr/bin/python3
"""Draws the skins Mirabo ships: the bitmaps and the .skn file of each skin in assets/Skin/.

    tools/make-skins.py [FOLDER]

Each skin has a handle with the main menu's button (picture 0), a block of three buttons
(pictures 1 and 2: iconize, full screen, take the skin off), a grip (3), an icon for the
iconized window (4) and a decoration (5). Yellow (255, 255, 0) is the key colour: it is neither
drawn nor part of the window, so the pictures are drawn with hard edges on it. The pictures are
drawn with ImageMagick and written as 24-bit bitmaps, the icon as an 8-bit one with a palette.
"""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "Skin")
FONT = "DejaVu-Sans-Bold"

SKINS = {
    "Aozora": {
        "dark": "#1e3c6e", "mid": "#3f7cc4", "light": "#9cc8f2", "glow": "#e8f3ff",
        "bars": ((30, 60, 110), (90, 160, 225), (30, 60, 110)),
        "colours": ((236, 244, 252), (38, 68, 118), (58, 96, 150)),
        "deco": "star",
    },
    "Sakura": {
        "dark": "#6e1e46", "mid": "#c44f84", "light": "#f2a9c8", "glow": "#fff0f6",
        "bars": ((110, 30, 70), (236, 150, 185), (110, 30, 70)),
        "colours": ((253, 241, 245), (108, 42, 74), (146, 66, 100)),
        "deco": "flower",
    },
}

BAR = 8          # the bars' thickness
HANDLE = (210, 38)
BUTTONS = (126, 34)
GRIP = 28
ICON = 72


def magick(args, out, palette=False):
    """Runs convert on a transparent canvas, cuts its alpha hard and lays it on yellow."""
    kind = ["-type", "Palette"] if palette else ["-type", "TrueColor"]
    subprocess.run(["convert", *args, "-channel", "A", "-threshold", "50%", "+channel",
                    "-background", "#ffff00", "-alpha", "remove", "-alpha", "off", *kind, "-compress", "None",
                    "BMP3:" + out], check=True)


def canvas(w, h):
    return ["-size", f"{w}x{h}", "xc:none"]


def mix(a, b, t):
    """The colour between two "#rrggbb" colours, t from 0 (a) to 1 (b)."""
    pa = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    pb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(pa, pb))


def tab(s, w, h):
    """A tab with rounded top corners, light at the top and dark at the bottom, with a gloss."""
    args = []
    for row in range(h):
        args += ["-fill", mix(s["light"], s["dark"], row / (h - 1)),
                 "-draw", f"roundrectangle 0,{row} {w - 1},{h + 14} 14,14"]
        # Each band redraws the rest below it: the last one drawn wins for its row.
    args += ["-fill", "#ffffff30", "-draw", f"roundrectangle 4,2 {w - 5},{h // 2 - 2} 10,8",
             "-fill", "none", "-stroke", s["dark"], "-strokewidth", "1",
             "-draw", f"roundrectangle 0,0 {w - 1},{h + 14} 14,14", "+stroke"]
    return args


def disc(s, x, y, r, face):
    """A raised round button: a dark rim, a light edge and a face shaded towards the bottom."""
    args = ["-stroke", "none", "-fill", s["dark"], "-draw", f"circle {x},{y} {x},{y - r}",
            "-fill", s["glow"], "-draw", f"circle {x},{y - 1} {x},{y - r + 1}"]
    for k in range(r - 3, 0, -1):
        args += ["-fill", mix(face, s["glow"], 0.5 * k / r),
                 "-draw", f"circle {x},{y + (r - 3 - k) // 3} {x},{y + (r - 3 - k) // 3 - k}"]
    args += ["-fill", mix(face, s["dark"], 0.15), "-draw", f"circle {x},{y + 1} {x},{y + 1 - (r - 4)}"]
    args += ["-fill", mix(face, s["glow"], 0.35), "-draw",
             f"ellipse {x},{y - r // 3} {r - 6},{r // 3} 0,360"]
    return args


def draw_handle(s, out):
    w, h = HANDLE
    args = canvas(w, h) + tab(s, w, h) + disc(s, 21, 19, 15, s["mid"]) + [
        "-stroke", "white", "-strokewidth", "2",
        "-draw", "line 14,14 28,14", "-draw", "line 14,19 28,19", "-draw", "line 14,24 28,24",
        "+stroke",
        "-font", FONT, "-pointsize", "18", "-fill", s["dark"], "-annotate", "+48+27", "Mirabo",
        "-fill", "white", "-annotate", "+47+26", "Mirabo",
    ]
    magick(args, out)


def draw_buttons(s, out):
    w, h = BUTTONS
    args = canvas(w, h) + tab(s, w, h)
    # Three raised buttons: iconize (a bar), full screen (a square), take the skin off (a cross).
    for i, centre in enumerate((24, 62, 100)):
        face = s["mid"] if i < 2 else "#d04545"
        args += disc(s, centre, 18, 15, face)
        args += ["-stroke", "white", "-strokewidth", "2", "-fill", "none"]
        if i == 0:
            args += ["-draw", f"line {centre - 6},23 {centre + 6},23"]
        elif i == 1:
            args += ["-draw", f"rectangle {centre - 6},12 {centre + 6},23"]
        else:
            args += ["-draw", f"line {centre - 5},13 {centre + 5},23",
                     "-draw", f"line {centre + 5},13 {centre - 5},23"]
        args += ["+stroke"]
    magick(args, out)


def draw_grip(s, out):
    n = GRIP
    args = canvas(n, n) + [
        "-fill", s["dark"], "-draw", f"polygon {n - 1},0 {n - 1},{n - 1} 0,{n - 1}",
        "-fill", s["mid"], "-draw", f"polygon {n - 3},4 {n - 3},{n - 3} 4,{n - 3}",
        "-stroke", s["glow"], "-strokewidth", "2",
    ]
    for k in (8, 14, 20):
        args += ["-draw", f"line {n - 4},{n - k} {n - k},{n - 4}"]
    magick(args, out)


def draw_icon(s, out):
    n = ICON
    c = n // 2
    args = canvas(n, n) + ["-fill", s["dark"], "-draw", f"circle {c},{c} {c},1"]
    # A sphere: rings from the rim in towards a light spot above the middle.
    for k in range(c - 4, 0, -1):
        t = 1 - k / (c - 4)
        args += ["-fill", mix(s["mid"], s["glow"], 0.8 * t),
                 "-draw", f"circle {c - (c - 4 - k) // 4},{c - (c - 4 - k) // 3} "
                          f"{c - (c - 4 - k) // 4},{c - (c - 4 - k) // 3 - k}"]
    args += ["-font", FONT, "-pointsize", "38", "-gravity", "center",
             "-fill", s["dark"], "-annotate", "+2+3", "M", "-fill", "white", "-annotate", "+0+1", "M"]
    magick(args, out, palette=True)


def draw_deco(s, out):
    args = canvas(40, 30) + ["-fill", s["light"], "-stroke", s["dark"], "-strokewidth", "2"]
    if s["deco"] == "star":
        args += ["-draw", "polygon 20,2 24,12 35,12 26,18 30,28 20,22 10,28 14,18 5,12 16,12"]
    else:
        for x, y in ((20, 8), (28, 14), (25, 23), (15, 23), (12, 14)):
            args += ["-draw", f"circle {x},{y} {x},{y - 6}"]
        args += ["-fill", "#ffe070", "-stroke", "none", "-draw", "circle 20,16 20,12"]
    magick(args, out)


def skn(s):
    start, middle, end = s["bars"]
    rgb = lambda c: f"{c[0]},{c[1]},{c[2]}"
    def bar(extra, dx):
        return f"{rgb(start)},{rgb(middle)},{rgb(end)},{BAR},{extra}\r\n{dx},0\r\n"
    lines = [
        bar(2 * BAR, -BAR),  # top, over both side bars
        bar(0, 0),           # right
        bar(2 * BAR, -BAR),  # bottom
        bar(0, -BAR),        # left, outside the browser area
        "6\r\n",
        f"handle.bmp\r\n{-BAR},{-BAR}\r\n",
        f"buttons.bmp\r\n{BAR},{-BAR}\r\n",
        f"buttons.bmp\r\n{BAR},{-BAR}\r\n",
        f"grip.bmp\r\n{-GRIP // 2 + BAR // 2},{-GRIP // 2 + BAR // 2}\r\n",
        f"icon.bmp\r\n0,{ICON - HANDLE[1]}\r\n",
        f"deco.bmp\r\n{HANDLE[0] - BAR + 4},{-BAR - 2}\r\n",
        "[hot spots: menu, iconize, full screen, skin off]\r\n",
        "6,4,36,34\r\n",
        "9,3,39,33\r\n",
        "47,3,77,33\r\n",
        "85,3,115,33\r\n",
        "[colours: browser area, tool bar, add-in strip]\r\n",
    ] + [rgb(c) + "\r\n" for c in s["colours"]]
    return "".join(lines)


def main():
    for name, s in SKINS.items():
        folder = os.path.join(OUT, name)
        os.makedirs(folder, exist_ok=True)
        draw_handle(s, os.path.join(folder, "handle.bmp"))
        draw_buttons(s, os.path.join(folder, "buttons.bmp"))
        draw_grip(s, os.path.join(folder, "grip.bmp"))
        draw_icon(s, os.path.join(folder, "icon.bmp"))
        draw_deco(s, os.path.join(folder, "deco.bmp"))
        with open(os.path.join(OUT, name + ".skn"), "w", newline="") as f:
            f.write(skn(s).replace("handle.bmp", f"{name}\\handle.bmp")
                    .replace("buttons.bmp", f"{name}\\buttons.bmp")
                    .replace("grip.bmp", f"{name}\\grip.bmp")
                    .replace("icon.bmp", f"{name}\\icon.bmp")
                    .replace("deco.bmp", f"{name}\\deco.bmp"))


if __name__ == "__main__":
    main()
