/*
 * Puts text, numbers and boxes on the Console by moving the cursor first and printing second;
 * centred text and boxes go through printAt, and nothing is remembered between calls.
 */
#include "app/print.h"

#include "app/center.h"
#include "app/glyphs.h"

namespace zarn {

std::string repeated(std::string_view text, int times) {
  std::string out;
  // Zero or a negative count leaves the result empty.
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

void printAt(Console& console, int row, int col, std::string_view text) {
  console.locate(row, col);
  console.printLine(text);
}

void printNumberAt(Console& console, int row, int col, float x) {
  console.locate(row, col);
  console.printNumberLine(x);
}

void printCentered(Console& console, int row, std::string_view text) {
  if (text.empty()) return;
  printAt(console, row, centerColumn(static_cast<int>(text.size())), text);
}

Key pollUntilKey(Console& console) {
  for (;;) {
    // An empty Key means nothing was waiting, so the loop asks again at once, without a pause of
    // its own.
    Key key = console.pollKey();
    if (!key.empty()) return key;
  }
}

void drawDoubleBox(Console& console, int row, int col,
                   std::initializer_list<std::string_view> lines) {
  using namespace glyph;
  // An empty list has no first text to measure; width 0 then leaves just the corners.
  const int width = lines.size() == 0 ? 0 : static_cast<int>(lines.begin()->size());
  const std::string bar = repeated(kDoubleHorizontal, width);
  printAt(console, row, col, std::string(kDoubleTopLeft) + bar + std::string(kDoubleTopRight));
  for (std::string_view line : lines) {
    // Advances the local row: with row 5 and two texts, they land on 6 and 7 and the bottom line
    // on 8.
    printAt(console, ++row, col,
            std::string(kDoubleVertical) + std::string(line) + std::string(kDoubleVertical));
  }
  printAt(console, row + 1, col,
          std::string(kDoubleBottomLeft) + bar + std::string(kDoubleBottomRight));
}

}  // namespace zarn
