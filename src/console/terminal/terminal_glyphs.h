// What a code page 437 byte shows as when its Unicode glyph cannot be shown
// (a locale that is not UTF-8, a font without the glyph): a near Unicode
// shape, a curses line-drawing character, else a plain ASCII look-alike.
// Never anything the terminal would show as garbage.
#pragma once

#include <functional>
#include <optional>
#include <vector>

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

// What a terminal's font can show, where the terminal says (the Linux
// console's Unicode map); elsewhere every glyph is taken to be there.
using FontHas = std::function<bool(char32_t)>;

// The glyph to draw for `byte` in a font that has the glyphs `has` names:
// the byte's own, else its nearest stand-in that the font has (other
// Unicode shapes first, then the line-drawing set's Unicode, then the
// ASCII stand-in, which every font has). The same table serves every
// terminal whose font lacks a glyph.
char32_t glyphInFont(unsigned char byte, const FontHas& has);

// The Unicode glyphs the font of the Linux console on `fd` has, or nullopt
// when `fd` is no Linux console or it will not say.
std::optional<std::vector<char32_t>> linuxConsoleGlyphs(int fd);

// What the font of the terminal on `fd` has, as far as it can be asked: the
// console's Unicode map under TERM=linux, else everything.
FontHas terminalFont(int fd, const char* term);

}  // namespace zarn
