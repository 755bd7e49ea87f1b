// The PC left its last screen on the monitor when a program ended; curses'
// alternate screen would wipe it. After endwin() the terminal platform
// prints the 80 x 25 screen back on the normal screen with this.
#pragma once

#include <array>
#include <string>

#include "console/screen.h"
#include "console/terminal/terminal_colors.h"

namespace zarn {

// What one code page 437 byte prints as outside curses: bytes in the
// locale's character set, or a character of the terminal's line-drawing set
// (shown between its enter and exit sequences).
struct ExitGlyph {
  std::string text = " ";
  bool alt_charset = false;
};

// The bytes that clear the visible screen, draw `screen`'s rows at the top
// in their colours as the game showed them (`scheme`'s own codes where the
// renderer sent the colours; blinking cells with the terminal's blink), reset the
// colours and leave the cursor where the screen's cursor stands, without a
// line end after the last row, so nothing scrolls. Only the part that fits
// in `term_rows` x `term_cols` is drawn. Uses the terminfo entry curses
// loaded (call after endwin, before delscreen).
std::string lastScreenBytes(const Screen& screen, const ColorScheme& scheme,
                            const std::array<ExitGlyph, 256>& glyphs, int term_rows, int term_cols);

}  // namespace zarn
