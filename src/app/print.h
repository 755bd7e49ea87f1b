// Small print and key helpers the screens share, over the Console.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.h"

namespace zarn {

// `text` `times` times over.
std::string repeated(std::string_view text, int times);
// locate, then printLine.
void printAt(Console& console, int row, int col, std::string_view text);
// locate, then printNumberLine.
void printNumberAt(Console& console, int row, int col, float x);
// Prints `text` on `row` at centerColumn of its length; an empty text
// prints nothing.
void printCentered(Console& console, int row, std::string_view text);
// Polls until a key arrives and returns it (reserved arrow keys never do).
Key pollUntilKey(Console& console);
// A double-lined box in the current colours with its corner at `row`, `col`:
// a top line, one row per text of `lines` between two sides, a bottom line.
// The box is as wide as the first text; all have that length.
void drawDoubleBox(Console& console, int row, int col,
                   std::initializer_list<std::string_view> lines);

}  // namespace zarn
