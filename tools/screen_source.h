// The readable source of a screen image, and the image file itself.
//
// A source is UTF-8 text in layers of 25 rows, each layer under its heading:
//
//   == glyphs ==
//   (25 rows of up to 80 characters, each a glyph of code page 437)
//
//   == foreground, blank = 7 ==
//   (25 rows: 0-9 and A-F name the PC colours 0 to 15; a space is the
//   colour named in the heading)
//
//   == background, blank = 0 ==
//   (25 rows: 0-7; a space is the colour named in the heading)
//
//   == blink ==
//   (optional; 25 rows: "*" blinks, a space does not)
//
// A row may stop short: the cells after it are blanks of its layer. Empty
// lines may stand between layers (not inside one). A CR before a line end is
// ignored. The glyph, foreground and background layers are required; each
// layer appears once, in any order.
//
// formatScreenSource writes the one canonical spelling of an image: the four
// layers in the order above, one empty line between them, the blink layer
// only when a cell blinks, each colour layer's blank the colour it uses most
// (the lower number on a tie), trailing blanks left out, and no digit where
// a blank would say the same. So format -> parse -> format gives back the
// same text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace zarn {

using ScreenCells = std::array<Cell, kRows * kCols>;

// Where and why a source file is wrong. `line` and `column` are 1-based
// positions in the file (the column counts characters, not bytes); 0 when
// the fault has no place, such as a missing layer.
struct SourceError {
  std::string file;
  int line = 0;
  int column = 0;
  std::string message;

  // "file:line:column: message", the form compilers use.
  std::string describe() const;
};

// Parses `text` (read from `file`, named in errors). Returns false and fills
// *error on the first fault: a row longer than 80 columns, a character that
// code page 437 lacks or malformed UTF-8, a colour that means nothing in its
// layer, a missing, repeated or unknown layer, a layer with fewer than 25
// rows.
bool parseScreenSource(std::string_view text, std::string_view file, ScreenCells* cells,
                       SourceError* error);

// The canonical source of `cells`. Bytes 0 and 255 (both blank on the PC)
// come out as spaces; *lossy, if given, is set when that happened, since a
// rebuilt image then differs from `cells`.
std::string formatScreenSource(const ScreenCells& cells, bool* lossy = nullptr);

// A screen image file of the whole screen: marker 0xFD, segment 0xB800,
// offset 0, length 4000 (all little-endian), then character and attribute of
// each cell, row by row. Always 4007 bytes.
std::string encodeScreenImage(const ScreenCells& cells);

// Reads an image file the way the game loads one: from a blank screen (space
// on light grey on black), `length` bytes from byte `offset`, bytes past the
// screen ignored. Returns false with *error when the file is shorter than its
// header or than the length it states. *partial, if given, is set when the
// file does not cover the whole screen from offset 0.
bool decodeScreenImage(std::string_view bytes, ScreenCells* cells, std::string* error,
                       bool* partial = nullptr);

// The lines of `text` without their line ends; a CR before LF is dropped,
// and a final line end does not start another line.
std::vector<std::string_view> splitLines(std::string_view text);

}  // namespace zarn
