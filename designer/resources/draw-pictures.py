#!/usr/bin/env python3
"""Draws the designer's pictures.

Each picture is a grid of colour keys below. Running this script writes every picture as an XPM file
next to it, the greyed images of the tool buttons, and the program's desktop icon: ProgramIcon.png
(32 x 32), ProgramIcon-16.png, -22, -24, -48, -64, -128 and -256, and ProgramIcon.svg, all from the
one grid.
With --check it writes nothing and fails when a file next to it is not what it would write.
With --preview DIR it also writes each picture enlarged onto a button face, for looking at.

    python3 draw-pictures.py [--check] [--preview DIR]
"""
import argparse
import pathlib
import re
import struct
import sys
import zlib
from fractions import Fraction
from dataclasses import dataclass

HERE = pathlib.Path(__file__).resolve().parent

# The classic 16-colour palette of 4-bit bitmaps; the 16-colour pictures use nothing else.
CLASSIC_16 = {
    "black": "#000000", "maroon": "#800000", "green": "#008000", "olive": "#808000",
    "navy": "#000080", "purple": "#800080", "teal": "#008080", "silver": "#C0C0C0",
    "gray": "#808080", "red": "#FF0000", "lime": "#00FF00", "yellow": "#FFFF00",
    "blue": "#0000FF", "fuchsia": "#FF00FF", "aqua": "#00FFFF", "white": "#FFFFFF",
}
TRANSPARENT = None
OUTLINE = CLASSIC_16["black"]


@dataclass
class Picture:
    name: str
    colours: dict  # key character -> "#RRGGBB" or TRANSPARENT
    rows: list

    @property
    def width(self):
        return len(self.rows[0])

    @property
    def height(self):
        return len(self.rows)


def classic(**keys):
    """Maps key characters to colours of the 16-colour palette by name; "." is transparent."""
    colours = {".": TRANSPARENT}
    colours.update({key: CLASSIC_16[name] for key, name in keys.items()})
    return colours


NEW_BTN = Picture("NewBtn", {
    ".": TRANSPARENT,
    "K": "#000000",  # outline
    "W": "#FFFFFF",  # paper
    "S": "#E4E4E4",  # paper in the fold's shadow
    "F": "#C8C8C8",  # back of the turned-down corner
    "C": "#FFFFE0",  # centre of the sparkle
    "Y": "#FFE800",
    "O": "#FFA800",
}, [
    "...............O...",
    ".............O.O.O.",
    "...............Y...",
    "..KKKKKKK...OOYCYOO",
    "..KWWWWWSKK....Y...",
    "..KWWWWWSKFK.O.O.O.",
    "..KWWWWWSKFFK..O...",
    "..KWWWWWSKFFFK.....",
    "..KWWWWWSKKKKKK....",
    "..KWWWWWWSSSSSK....",
    "..KWWWWWWWWWWWK....",
    "..KWWWWWWWWWWWK....",
    "..KWWWWWWWWWWWK....",
    "..KWWWWWWWWWWWK....",
    "..KWWWWWWWWWWWK....",
    "..KWWWWWWWWWWWK....",
    "..KWWWWWWWWWWWK....",
    "..KWWWWWWWWWWWK....",
    "..KKKKKKKKKKKKK....",
])

SAVE_BTN = Picture("SaveBtn", classic(K="black", N="navy", S="silver", G="gray", W="white"), [
    "....................",
    ".KKKKKKKKKKKKKKKK...",
    ".KNNNNSSSSSSSSNNNK..",
    ".KNNNNSSSSNNSSNNNNK.",
    ".KNNNNSSSSNNSSNNNNK.",
    ".KNNNNSSSSNNSSNNNNK.",
    ".KNNNNSSSSNNSSNNNNK.",
    ".KNNNNSSSSSSSSNNNNK.",
    ".KNNNNNNNNNNNNNNNNK.",
    ".KNNNNNNNNNNNNNNNNK.",
    ".KNNWWWWWWWWWWWWNNK.",
    ".KNNWWWWWWWWWWWWNNK.",
    ".KNNWGGGGGGGGGGWNNK.",
    ".KNNWWWWWWWWWWWWNNK.",
    ".KNNWGGGGGGGGGGWNNK.",
    ".KNNWWWWWWWWWWWWNNK.",
    ".KNNWWWWWWWWWWWWNNK.",
    ".KNNWWWWWWWWWWWWNNK.",
    ".KKKKKKKKKKKKKKKKKK.",
    "....................",
])

EXIT_BTN = Picture("ExitBtn", classic(K="black", S="silver", O="olive", Y="yellow"), [
    "................KK..",
    "............KKKKOK..",
    ".KKKKKKKKKKKOOOOOK..",
    ".KSSSSSSSSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOYOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KSKKKKKKSKOOOOOOK..",
    ".KKKKKKKKKKKOOOOOK..",
    "............KKKKOK..",
    "................KK..",
])

OK_GLYPH = Picture("OkGlyph", classic(G="green", L="lime", K="black"), [
    "..................",
    "..................",
    "..................",
    "..................",
    ".............LLLL.",
    "............LGGGK.",
    "...........LGGGK..",
    "..........LGGGK...",
    ".LLLL....LGGGK....",
    "..KGGL..LGGGK.....",
    "...KGGLLGGGK......",
    "....KGGGGGK.......",
    ".....KGGGK........",
    "......KK..........",
    "..................",
    "..................",
    "..................",
    "..................",
])

PROGRAM_ICON = Picture("ProgramIcon", classic(K="black", A="aqua", B="blue", N="navy", W="white", Y="yellow",
                                               O="olive", S="silver", G="gray", F="fuchsia", P="purple"), [
    "................................",
    "................................",
    "................................",
    "..........................KK....",
    ".........................KFKK...",
    "........................KFFFKK..",
    "......KKKKKKKKKKKKKKKKKKSSFFPKK.",
    ".....KAAAAAAAAAAAAAAAAKSSSSPPPK.",
    "....KAAAAAAAAAAAAAAAAKYYSSGGPK..",
    "...KAAAAAAAAAAAAAAAAKYYYYGGGK...",
    "..KAAAAAAAAAAAAAAAAKYYYYOOGK....",
    ".KKKKKKKKKKKKKKKKKKYYYYOOOK.....",
    ".KBBBBBBBBBBBBBBBKYYYYOOOK......",
    ".KBBBBBBBBBBBBBBKYYYYOOOK.......",
    ".KBBBBBBBBBBBBBKYYYYOOOK........",
    ".KBBWWWWWWWWWWKYYYYOOOKK........",
    ".KBBBBBBBBBBBKYYYYOOOKNK........",
    ".KBBBBBBBBBBKYYYYOOOKNNK........",
    ".KBBBBWWWWWKYYYYOOOKNNNK........",
    ".KBBBBBBBBKYYYYOOOKNNNNK........",
    ".KBBBBBBBBKWYYOOOKKNNNNK........",
    ".KBBBBWWWKWWSOOOKBKNNNNK........",
    ".KBBBBBBBKWSSSOKBBKNNNNK........",
    ".KBBBBBBBKSSSKKBBBKNNNNK........",
    ".KBBWWWBKKKKKBBBBBKNNNNK........",
    ".KBBBBBBKKBBBBBBBBKNNNK.........",
    ".KBBBBBBBBBBBBBBBBKNNK..........",
    ".KBBBBBBBBBBBBBBBBKNK...........",
    ".KBBBBBBBBBBBBBBBBKK............",
    ".KKKKKKKKKKKKKKKKKK.............",
    "................................",
    "................................",
])

PICTURES = [NEW_BTN, SAVE_BTN, EXIT_BTN, PROGRAM_ICON, OK_GLYPH]
# The desktop icon's sizes beside the 32 x 32 one, as the hicolor theme holds them.
ICON_SIZES = [16, 22, 24, 48, 64, 128, 256]


def luminance(colour):
    red, green, blue = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.299 * red + 0.587 * green + 0.114 * blue


def embossed(picture):
    """The greyed image of a glyph, the way classic toolkits draw a disabled button: the glyph's dark
    pixels become one dark grey shape, drawn over a white copy of itself moved one pixel down and right;
    light and transparent pixels drop out."""
    def is_dark(x, y):
        if not (0 <= x < picture.width and 0 <= y < picture.height):
            return False
        colour = picture.colours[picture.rows[y][x]]
        return colour is not TRANSPARENT and luminance(colour) < 160

    rows = []
    for y in range(picture.height):
        row = ""
        for x in range(picture.width):
            row += "G" if is_dark(x, y) else "W" if is_dark(x - 1, y - 1) else "."
        rows.append(row)
    return Picture(picture.name + "Disabled", classic(G="gray", W="white"), rows)


def xpm(picture):
    used = [key for key in picture.colours if any(key in row for row in picture.rows)]
    lines = [f"{picture.width} {picture.height} {len(used)} 1"]
    lines += [f"{key} c {picture.colours[key] or 'None'}" for key in used]
    lines += picture.rows
    body = ",\n".join(f'"{line}"' for line in lines)
    return f"/* XPM */\nstatic const char *const {picture.name}_xpm[] = {{\n{body}\n}};\n".encode()


def rgba(picture, x, y):
    colour = picture.colours[picture.rows[y][x]]
    if colour is TRANSPARENT:
        return (0, 0, 0, 0)
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5)) + (255,)


def png(width, height, pixel):
    """A minimal RGBA PNG: one IDAT, no filtering."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def scaled(picture, size):
    """The picture drawn at size x size: each pixel the mean of the grid cells it covers, weighted
    by the area it covers of each (alpha premultiplied). Whole multiples of the grid keep every cell
    a solid block."""
    step = Fraction(picture.width, size)

    def spans(start):
        # (cell, covered length) of the cells under [start, start + step).
        end = start + step
        cell = int(start)
        while cell < end:
            yield cell, min(end, cell + 1) - max(start, Fraction(cell))
            cell += 1

    def pixel(x, y):
        total = [Fraction(0)] * 4
        for row, height in spans(y * step):
            for column, width in spans(x * step):
                red, green, blue, alpha = rgba(picture, column, row)
                weight = width * height * alpha / 255
                total = [total[0] + weight * red, total[1] + weight * green, total[2] + weight * blue,
                         total[3] + weight]
        area = step * step
        coverage = total[3] / area
        if coverage == 0:
            return (0, 0, 0, 0)
        return tuple(round(channel / total[3]) for channel in total[:3]) + (round(coverage * 255),)

    return pixel


def svg(picture):
    """The picture as a scalable icon: one path per colour, each grid cell a unit square, runs of a
    row joined. The first path is the whole picture in its outline colour: where two colours meet
    inside a pixel a renderer blends each with what lies beneath, and without it that would be the
    transparent ground showing through as a seam."""
    def path(colour, keys):
        runs = []
        for y, row in enumerate(picture.rows):
            for match in re.finditer("[" + re.escape(keys) + "]+", row):
                length = match.end() - match.start()
                runs.append(f"M{match.start()} {y}h{length}v1h-{length}z")
        return f'  <path fill="{colour}" d="{"".join(runs)}"/>' if runs else None

    opaque = "".join(key for key, colour in picture.colours.items() if colour is not TRANSPARENT)
    paths = [path(OUTLINE, opaque)]
    paths += [path(colour, key) for key, colour in picture.colours.items()
              if colour is not TRANSPARENT and colour != OUTLINE]
    paths = [p for p in paths if p]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{picture.width}" height="{picture.height}"'
            f' viewBox="0 0 {picture.width} {picture.height}">\n'
            + "\n".join(paths) + "\n</svg>\n").encode()


def write_preview(pictures, path, scale=8):
    """All pictures side by side, at 1x and enlarged, on the grey of a button face."""
    face = (0xC0, 0xC0, 0xC0, 255)
    gap = 8
    width = gap + sum(p.width * (scale + 1) + 2 * gap for p in pictures)
    height = gap + max(p.height for p in pictures) * (scale + 1) + 2 * gap
    canvas = [[face] * width for _ in range(height)]

    def blit(picture, left, top, factor):
        for y in range(picture.height * factor):
            for x in range(picture.width * factor):
                pixel = rgba(picture, x // factor, y // factor)
                if pixel[3]:
                    canvas[top + y][left + x] = pixel

    left = gap
    for picture in pictures:
        blit(picture, left, gap, 1)
        blit(picture, left + picture.width + gap, gap, scale)
        left += picture.width * (scale + 1) + 2 * gap
    path.write_bytes(png(width, height, lambda x, y: canvas[y][x]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the files instead of writing them")
    parser.add_argument("--preview", type=pathlib.Path, help="directory for enlarged previews")
    arguments = parser.parse_args()

    greyed = [embossed(SAVE_BTN), embossed(EXIT_BTN)]
    files = {}
    for picture in PICTURES + greyed:
        assert all(len(row) == picture.width for row in picture.rows), picture.name
        files[f"{picture.name}.xpm"] = xpm(picture)
    files["ProgramIcon.png"] = png(PROGRAM_ICON.width, PROGRAM_ICON.height, lambda x, y: rgba(PROGRAM_ICON, x, y))
    for size in ICON_SIZES:
        files[f"ProgramIcon-{size}.png"] = png(size, size, scaled(PROGRAM_ICON, size))
    files["ProgramIcon.svg"] = svg(PROGRAM_ICON)

    if arguments.check:
        stale = [name for name, data in files.items()
                 if not (HERE / name).is_file() or (HERE / name).read_bytes() != data]
        for name in stale:
            print(f"{name} is not what draw-pictures.py draws: run it and commit the result", file=sys.stderr)
        sys.exit(1 if stale else 0)
    for name, data in files.items():
        (HERE / name).write_bytes(data)

    if arguments.preview:
        arguments.preview.mkdir(parents=True, exist_ok=True)
        write_preview([NEW_BTN, SAVE_BTN, greyed[0], EXIT_BTN, greyed[1]], arguments.preview / "buttons.png")
        write_preview([PROGRAM_ICON, OK_GLYPH], arguments.preview / "about.png")


if __name__ == "__main__":
    main()
