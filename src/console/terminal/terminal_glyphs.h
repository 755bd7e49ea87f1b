// What a code page 437 byte shows as when the locale cannot show its
// Unicode glyph (a locale that is not UTF-8): a curses line-drawing
// character where there is a near one, else a plain ASCII look-alike. Never
// anything the terminal would show as garbage.
#pragma once

namespace zarn {

struct NarrowGlyph {
  // The VT100 alternate character set code (curses' ACS_*: 'q' is the
  // horizontal line, 'x' the vertical one, ...), or 0 for none.
  char acs = 0;
  // A printable ASCII character (32..126) that stands in for the glyph when
  // there is no line-drawing set, and for glyphs without an acs code.
  char ascii = ' ';
};

// The stand-ins of `byte`. Printable ASCII bytes stand for themselves; 0 and
// 255 are blanks.
NarrowGlyph narrowGlyph(unsigned char byte);

}  // namespace zarn
