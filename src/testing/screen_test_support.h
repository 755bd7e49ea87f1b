// Reading and expecting screens, for every suite: the one cell reader, a row
// built from pieces, and a whole screen expected piece by piece.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

namespace zarn {

// `count` glyphs of a row from column `col`, as UTF-8.
inline std::string cellsAt(const Screen& s, int row, int col, int count) {
  return cp437ToUtf8(
      s.rowBytes(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(count)));
}

inline int foregroundAt(const Screen& s, int row, int col) {
  return attrForeground(s.at(row, col).attr);
}

inline bool sameScreen(const Screen& a, const Screen& b) { return a.cells() == b.cells(); }

// A row of 80 cells built from pieces of UTF-8 text at their columns, blanks
// elsewhere: composeRow({{1, "│"}, {3, "Score: "}}).
inline std::string composeRow(std::initializer_list<std::pair<int, std::string_view>> pieces) {
  std::vector<char32_t> cells(kCols, U' ');
  for (const auto& [col, text] : pieces) {
    size_t pos = 0;
    for (int c = col; pos < text.size(); ++c) {
      auto cp = decodeUtf8(text, &pos);
      if (!cp) break;
      if (c >= 1 && c <= kCols) cells[static_cast<size_t>(c - 1)] = *cp;
    }
  }
  std::string row;
  for (char32_t cp : cells) appendUtf8(row, cp);
  return row;
}

// A screen as it should look: pieces of UTF-8 text in a foreground colour at
// their positions on a black screen, blanks elsewhere.
class ExpectedScreen {
 public:
  ExpectedScreen()
      : glyphs_(kRows, std::u32string(kCols, U' ')), fg_(kRows, std::vector<int>(kCols, -1)) {}

  ExpectedScreen& put(int row, int col, std::string_view utf8, int fg) {
    size_t pos = 0;
    for (int c = col; pos < utf8.size(); ++c) {
      auto cp = decodeUtf8(utf8, &pos);
      if (!cp) break;
      glyphs_[row - 1][c - 1] = *cp;
      fg_[row - 1][c - 1] = *cp == U' ' ? -1 : fg;
    }
    return *this;
  }

  std::string rowUtf8(int row) const {
    std::string out;
    for (char32_t cp : glyphs_[row - 1]) appendUtf8(out, cp);
    return out;
  }

  // Every row's glyphs, every drawn glyph's foreground, a black background
  // everywhere and nothing blinking.
  void expectMatches(const Screen& screen) const {
    for (int row = 1; row <= kRows; ++row) {
      EXPECT_EQ(screen.rowUtf8(row), rowUtf8(row)) << "row " << row;
      for (int col = 1; col <= kCols; ++col) {
        const unsigned char attr = screen.at(row, col).attr;
        EXPECT_EQ(attrBackground(attr), 0) << "row " << row << " col " << col;
        EXPECT_FALSE(attrBlinks(attr)) << "row " << row << " col " << col;
        const int fg = fg_[row - 1][col - 1];
        if (fg >= 0) {
          EXPECT_EQ(attrForeground(attr), fg) << "row " << row << " col " << col;
        }
      }
    }
  }

 private:
  std::vector<std::u32string> glyphs_;
  std::vector<std::vector<int>> fg_;
};

}  // namespace zarn
