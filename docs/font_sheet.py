#!/usr/bin/env python3
"""docs/font_sheet.py [output.png]

Draws msxrun's font as a sheet of its 256 characters, 16 by 16, each pixel three pixels wide,
into docs/font.png (or the file named). The patterns come from the font as the compiler builds
it: msx_runner/font.cc is compiled with a small program that writes them out (the C++ compiler
is $CXX, by default c++). The codes' high digits run down the left, the low digits along the top,
drawn in the font itself.

Each cell shows the eight columns of a pattern: the six that text mode shows on a dark blue
ground, the two that only the graphic modes show on a darker one, so that a glyph that strays
past the text cell stands out. Python's standard library alone: the PNG is written with zlib
and struct.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SCALE = 3
CELL = 8 * SCALE
GAP = 2  # between the cells
PITCH = CELL + GAP
SIDE = PITCH * 17 + GAP  # a margin of labels, then 16 cells

LIT = (255, 255, 255)
TEXT_GROUND = (32, 40, 96)  # columns 0-5, which text mode shows
GRAPHIC_GROUND = (16, 20, 48)  # columns 6-7, which only the graphic modes show
LABEL = (160, 200, 255)
BACKGROUND = (96, 96, 96)

DUMPER = r"""
#include <cstdio>

#include "font.h"

int main() {
  using toolset::msxrun::FONT;
  using toolset::msxrun::FONT_SIZE;
  return std::fwrite(FONT, 1, FONT_SIZE, stdout) == FONT_SIZE ? 0 : 1;
}
"""


def built_font(sources):
    """The 2048 bytes of the font, from the sources as the compiler builds them."""
    with tempfile.TemporaryDirectory() as work:
        dumper = os.path.join(work, "dump_font.cc")
        program = os.path.join(work, "dump_font")
        with open(dumper, "w") as f:
            f.write(DUMPER)
        compiler = os.environ.get("CXX", "c++")
        try:
            subprocess.run([compiler, "-std=c++17", "-I", sources, dumper, os.path.join(sources, "font.cc"),
                            "-o", program], check=True)
            font = subprocess.run([program], check=True, stdout=subprocess.PIPE).stdout
        except FileNotFoundError:
            sys.exit("font_sheet.py: no C++ compiler %s (Debian package g++, or set CXX)" % compiler)
        except subprocess.CalledProcessError as failure:
            sys.exit("font_sheet.py: %s failed" % failure.cmd[0])
    if len(font) != 256 * 8:
        sys.exit("font_sheet.py: the font holds %d bytes, not 2048" % len(font))
    return font


def draw_glyph(picture, font, code, left, top, lit, grounds):
    """Draws character code with its top left corner at (left, top), each pixel SCALE wide."""
    for row in range(8):
        bits = font[code * 8 + row]
        for column in range(8):
            colour = lit if bits & (0x80 >> column) else grounds[column]
            for y in range(top + row * SCALE, top + (row + 1) * SCALE):
                line = picture[y]
                for x in range(left + column * SCALE, left + (column + 1) * SCALE):
                    line[x] = colour


def sheet(font):
    """The picture as rows of (r, g, b): the labels, then each character in its cell."""
    picture = [[BACKGROUND] * SIDE for _ in range(SIDE)]
    label_grounds = [BACKGROUND] * 8
    cell_grounds = [TEXT_GROUND] * 6 + [GRAPHIC_GROUND] * 2
    for digit in range(16):
        place = GAP + PITCH * (digit + 1)
        code = ord("0123456789ABCDEF"[digit])
        draw_glyph(picture, font, code, place, GAP, LABEL, label_grounds)
        draw_glyph(picture, font, code, GAP, place, LABEL, label_grounds)
    for code in range(256):
        left = GAP + PITCH * (code % 16 + 1)
        top = GAP + PITCH * (code // 16 + 1)
        draw_glyph(picture, font, code, left, top, LIT, cell_grounds)
    return picture


def png(picture):
    """The picture as a PNG file: 8-bit RGB, each line unfiltered."""
    height, width = len(picture), len(picture[0])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    lines = b"".join(b"\0" + bytes(value for pixel in line for value in pixel) for line in picture)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(lines, 9)) +
            chunk(b"IEND", b""))


def main():
    docs = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(docs, "font.png")
    font = built_font(os.path.join(docs, "..", "msx_runner"))
    with open(output, "wb") as f:
        f.write(png(sheet(font)))
    print("written: " + output)


if __name__ == "__main__":
    main()
