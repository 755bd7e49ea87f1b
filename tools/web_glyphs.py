#!/usr/bin/env python3
"""Writes the web page's glyphs: code page 437 in byte order, 16 rows of 8
pixels each (one byte a row, the high bit leftmost), 4096 bytes.

The glyphs come from Debian's VGA console fonts (PSF1 with a Unicode table):
each byte's character as the game's own table says (src/console/cp437.cc),
from the first font that has it.

usage: web_glyphs.py CP437_CC FONT_DIR OUTPUT
"""
import gzip
import re
import struct
import sys

FONTS = ["Uni2-VGA16.psf.gz", "FullGreek-VGA16.psf.gz", "Uni1-VGA16.psf.gz"]
# Stand-ins the fonts do have, for the few they lack under the table's name.
ALTERNATES = {0x25BA: [0x25B6, 0x25B8], 0x25C4: [0x25C0, 0x25C2]}
HEIGHT = 16


def table(cc_path):
    text = open(cc_path, encoding="utf-8").read()
    body = re.search(r"kGlyphs = \{(.*?)\};", text, re.S).group(1)
    glyphs = [int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]+)", body)]
    if len(glyphs) != 256:
        sys.exit("web_glyphs: %s: %d glyphs, not 256" % (cc_path, len(glyphs)))
    return glyphs


def load_font(path):
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04" or data[3] != HEIGHT or not data[2] & 2:
        sys.exit("web_glyphs: %s is not an 8x16 PSF1 font with a Unicode table" % path)
    count = 512 if data[2] & 1 else 256
    pos = 4 + count * HEIGHT
    by_char = {}
    glyph = 0
    while glyph < count and pos + 1 < len(data):
        (value,) = struct.unpack_from("<H", data, pos)
        pos += 2
        if value == 0xFFFF:
            glyph += 1
        elif value != 0xFFFE:
            start = 4 + glyph * HEIGHT
            by_char.setdefault(value, data[start:start + HEIGHT])
    return by_char


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    glyphs = table(sys.argv[1])
    fonts = [load_font("%s/%s" % (sys.argv[2], name)) for name in FONTS]
    out = bytearray()
    missing = []
    for byte, char in enumerate(glyphs):
        if byte in (0, 255):
            out += bytes(HEIGHT)  # blanks
            continue
        bitmap = None
        for candidate in [char] + ALTERNATES.get(char, []):
            bitmap = next((f[candidate] for f in fonts if candidate in f), None)
            if bitmap is not None:
                break
        if bitmap is None:
            missing.append("0x%02X (U+%04X)" % (byte, char))
            bitmap = bytes(HEIGHT)
        out += bitmap
    if missing:
        sys.exit("web_glyphs: no glyph for " + ", ".join(missing))
    with open(sys.argv[3], "wb") as f:
        f.write(out)


main()
