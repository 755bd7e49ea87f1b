// The PC text screen in memory: 80 x 25 cells of a code page 437 byte and an
// attribute byte, the cursor and the current colours, with the PC's printing
// rules (wrapping, line ends, character 29). It draws nothing by itself: a
// platform shows it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zarn {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
// Printed, this byte moves the cursor one column left instead of showing.
inline constexpr char kCursorLeft = '\x1d';

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
inline constexpr int attrForeground(unsigned char attr) { return attr & 0x0F; }
inline constexpr int attrBackground(unsigned char attr) { return (attr >> 4) & 0x07; }
inline constexpr bool attrBlinks(unsigned char attr) { return (attr & 0x80) != 0; }

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  // Cells by 1-based row and column; out-of-range positions are a
  // programming error (checked in debug builds).
  Cell& at(int row, int col);
  const Cell& at(int row, int col) const;

  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }

  // The attribute that the next printed character gets.
  unsigned char attribute() const { return attr_; }
  int foreground() const;  // 0..15, plus 16 when blinking
  int background() const { return attrBackground(attr_); }

  // Foreground 0..15, +16 blinks (taken mod 32); background shown mod 8.
  void setForeground(int fg);
  void setBackground(int bg);

  // Every cell a blank in the current colours (never blinking); cursor home.
  void clear();

  // Moves the cursor; row 1..25, column 1..80 (the caller checks the range).
  void locate(int row, int col);

  // Writes bytes at the cursor. After column 80 output wraps to column 1 of
  // the next row; byte 29 moves the cursor one column left (not past column
  // 1) and writes nothing. Every other byte is a glyph. A glyph at row 25,
  // column 80 leaves the cursor there and scrolls nothing: the wrap waits
  // for the next glyph (which scrolls, then lands at row 25, column 1) or
  // line end (which scrolls once); a locate or byte 29 cancels it.
  void print(std::string_view bytes);

  // Moves to column 1 of the next row, except right after a wrap, which has
  // already moved down. Moving below row 25 scrolls rows 2-25 up by one,
  // blanks row 25 in the current background and leaves the cursor on row 25:
  // the game never relies on it, but it is defined and safe.
  void lineEnd();

  // The 80 bytes of a row, and the same as UTF-8 glyphs (for tests and tools).
  std::string rowBytes(int row) const;
  std::string rowUtf8(int row) const;

  // True while any cell has the blink bit set.
  bool hasBlink() const;

  const std::array<Cell, kRows * kCols>& cells() const { return cells_; }
  std::array<Cell, kRows * kCols>& cells() { return cells_; }

 private:
  void advance();
  void moveDown();  // to column 1 of the next row, scrolling at the bottom
  void scrollUp();

  std::array<Cell, kRows * kCols> cells_;
  int row_ = 1;
  int col_ = 1;
  bool wrapped_ = false;       // the last write filled column 80 and moved down
  bool wrap_pending_ = false;  // the last write filled row 25, column 80
  unsigned char attr_ = 0x07;
};

}  // namespace zarn
