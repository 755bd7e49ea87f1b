// The main menu as it must look once drawn, before any arrow key: the
// layout table and the screen it paints, cell by cell. Shared by the
// headless menu tests and the end-to-end test in a real terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

namespace zarn::menulayout {

// Rows first_row..last_row show `text` (UTF-8) from column `col` in fg on
// bg. fg -1: any foreground.
struct Span {
  int first_row, last_row, col;
  std::string text;
  int fg, bg;
};

inline std::string repeat(std::string_view glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

inline const char* const kBoxLines[4] = {
    "│ (P)lay Game                 │",
    "│ (I)nstructions              │",
    "│ (H)ighscores                │",
    "│ (Q)uit to DOS               │",
};
inline const char* const kHighlights[4] = {
    ">(P)lay Game    ",
    ">(I)nstructions ",
    ">(H)ighscores   ",
    ">(Q)uit to DOS  ",
};
inline constexpr const char* kTitle = "Zarnovelle Trivia Game Vol.1";

// The table, in drawing order: later spans cover earlier ones. The first
// highlight in the colours of the colour display.
inline std::vector<Span> spans() {
  const std::string rule = repeat("─", 29);
  return {
      {1, 24, 1, repeat("┼", 80), 4, 0},
      {5, 5, 20, "┼┼", 4, 0},
      {5, 5, 22, "┌" + rule + "┐", 15, 1},
      {6, 16, 20, "┼┼", 12, 0},
      {6, 6, 22, "│ ", 15, 1},
      {6, 6, 24, kTitle, 4, 1},
      {6, 6, 52, "│", 15, 1},
      {7, 7, 22, "├" + rule + "┤", 15, 1},
      {12, 12, 22, "├" + rule + "┤", 15, 1},
      {8, 8, 22, kBoxLines[0], 15, 1},
      {9, 9, 22, kBoxLines[1], 15, 1},
      {10, 10, 22, kBoxLines[2], 15, 1},
      {11, 11, 22, kBoxLines[3], 15, 1},
      {13, 13, 22, "│ Type letter indicated in    │", 15, 1},
      {14, 14, 22, "│ brackets or use arrow keys  │", 15, 1},
      {15, 15, 22, "│ and enter to make selection.│", 15, 1},
      {16, 16, 22, "└" + rule + "┘", 15, 1},
      {17, 17, 20, repeat("┼", 31), 12, 0},
      {8, 8, 24, kHighlights[0], 1, 15},
      {25, 25, 1, std::string(80, ' '), -1, 0},
  };
}

// One cell of the painted table. Backgrounds as shown (modulo 8).
struct Expected {
  char32_t ch = 0;
  int fg = -2, bg = -2;  // -2: no span covers the cell
};

// The 25 x 80 cells the table paints, row by row.
inline std::vector<Expected> grid() {
  std::vector<Expected> cells(kRows * kCols);
  for (const Span& span : spans()) {
    for (int row = span.first_row; row <= span.last_row; ++row) {
      size_t pos = 0;
      for (int col = span.col; pos < span.text.size() && col <= kCols; ++col) {
        cells[static_cast<size_t>((row - 1) * kCols + col - 1)] =
            Expected{decodeUtf8(span.text, &pos).value_or(U'?'), span.fg, span.bg % 8};
      }
    }
  }
  return cells;
}

inline const Expected& at(const std::vector<Expected>& cells, int row, int col) {
  return cells[static_cast<size_t>((row - 1) * kCols + col - 1)];
}

}  // namespace zarn::menulayout
