#!/usr/bin/env python3
"""Draws the designer's pictures.

Each picture is a grid of colour keys below. Running this script writes every picture as an XPM file
next to it, the greyed images of the tool buttons, and ProgramIcon.png (the 32 x 32 desktop icon).
With --preview DIR it also writes each picture enlarged onto a button face, for looking at.

    python3 draw-pictures.py [--preview DIR]
"""
import argparse
import pathlib
import struct
import zlib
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


def write_xpm(picture, path):
    used = [key for key in picture.colours if any(key in row for row in picture.rows)]
    lines = [f"{picture.width} {picture.height} {len(used)} 1"]
    lines += [f"{key} c {picture.colours[key] or 'None'}" for key in used]
    lines += picture.rows
    body = ",\n".join(f'"{line}"' for line in lines)
    path.write_text(f"/* XPM */\nstatic const char *const {picture.name}_xpm[] = {{\n{body}\n}};\n")


def rgba(picture, x, y):
    colour = picture.colours[picture.rows[y][x]]
    if colour is TRANSPARENT:
        return (0, 0, 0, 0)
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5)) + (255,)


def write_png(path, width, height, pixel):
    """A minimal RGBA PNG writer: one IDAT, no filtering."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    path.write_bytes(b"\x89PNG\r\n\x1a\n"
                     + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(raw, 9))
                     + chunk(b"IEND", b""))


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
    write_png(path, width, height, lambda x, y: canvas[y][x])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", type=pathlib.Path, help="directory for enlarged previews")
    arguments = parser.parse_args()

    greyed = [embossed(SAVE_BTN), embossed(EXIT_BTN)]
    for picture in PICTURES + greyed:
        assert all(len(row) == picture.width for row in picture.rows), picture.name
        write_xpm(picture, HERE / f"{picture.name}.xpm")
    write_png(HERE / "ProgramIcon.png", PROGRAM_ICON.width, PROGRAM_ICON.height,
              lambda x, y: rgba(PROGRAM_ICON, x, y))

    if arguments.preview:
        arguments.preview.mkdir(parents=True, exist_ok=True)
        write_preview([NEW_BTN, SAVE_BTN, greyed[0], EXIT_BTN, greyed[1]], arguments.preview / "buttons.png")
        write_preview([PROGRAM_ICON, OK_GLYPH], arguments.preview / "about.png")


if __name__ == "__main__":
    main()
