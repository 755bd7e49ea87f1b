/*
 * Turns printed bytes into cells of a fixed grid and keeps the cursor inside it. print stores each
 * glyph and lets advance move the cursor; moveDown goes to the next row and calls scrollUp on the
 * bottom one. Two flags, at most one of them set, carry the state of a filled row from print to
 * lineEnd: wrapped_ when the move down has been made, wrap_pending_ when it is still owed.
 */
#include "console/screen.h"

#include <algorithm>
#include <cassert>

#include "console/cp437.h"

namespace zarn {

Screen::Screen() { clear(); }

Cell& Screen::at(int row, int col) {
  assert(row >= 1 && row <= kRows && col >= 1 && col <= kCols);
  return cells_[(row - 1) * kCols + (col - 1)];
}

const Cell& Screen::at(int row, int col) const {
  assert(row >= 1 && row <= kRows && col >= 1 && col <= kCols);
  return cells_[(row - 1) * kCols + (col - 1)];
}

int Screen::foreground() const { return attrForeground(attr_) + (attrBlinks(attr_) ? 16 : 0); }

void Screen::setForeground(int fg) {
  // The second modulo brings negative values into range: -1 becomes 31, which is colour 15
  // blinking.
  fg = ((fg % 32) + 32) % 32;
  attr_ = static_cast<unsigned char>((attr_ & 0x70) | (fg & 0x0F) | (fg >= 16 ? 0x80 : 0));
}

void Screen::setBackground(int bg) {
  bg = ((bg % 8) + 8) % 8;
  attr_ = static_cast<unsigned char>((attr_ & 0x8F) | (bg << 4));
}

void Screen::clear() {
  const Cell blank{' ', static_cast<unsigned char>(attr_ & 0x7F)};
  cells_.fill(blank);
  row_ = 1;
  col_ = 1;
  wrapped_ = false;
  wrap_pending_ = false;
}

void Screen::locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  wrapped_ = false;
  wrap_pending_ = false;
}

void Screen::print(std::string_view bytes) {
  for (unsigned char b : bytes) {
    // Clearing wrapped_ matters even in column 1, where the cursor stays: the next line end then
    // moves down.
    if (b == 29) {
      if (col_ > 1) --col_;
      wrapped_ = false;
      wrap_pending_ = false;
      continue;
    }
    if (wrap_pending_) {
      wrap_pending_ = false;
      moveDown();
    }
    at(row_, col_) = Cell{b, attr_};
    advance();
  }
}

void Screen::advance() {
  if (col_ < kCols) {
    ++col_;
    wrapped_ = false;
    return;
  }
  if (row_ == kRows) {
    // The last cell of the screen: the wrap (and with it the scroll) waits
    // for the next character or line end, as on the PC.
    wrap_pending_ = true;
    return;
  }
  moveDown();
  wrapped_ = true;
}

void Screen::moveDown() {
  col_ = 1;
  if (row_ < kRows) {
    ++row_;
  } else {
    scrollUp();
  }
}

void Screen::lineEnd() {
  // The owed wrap counts as this line end's move, so the screen scrolls once and not twice.
  if (wrap_pending_) {
    wrap_pending_ = false;
    moveDown();
    return;
  }
  if (wrapped_) {
    wrapped_ = false;
    return;
  }
  moveDown();
}

void Screen::scrollUp() {
  // Copying forward is right for this overlap, as the destination starts before the source.
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  const Cell blank{' ', static_cast<unsigned char>(attr_ & 0x7F)};
  std::fill(cells_.end() - kCols, cells_.end(), blank);
}

std::string Screen::rowBytes(int row) const {
  std::string out;
  for (int c = 1; c <= kCols; ++c) out += static_cast<char>(at(row, c).ch);
  return out;
}

std::string Screen::rowUtf8(int row) const { return cp437ToUtf8(rowBytes(row)); }

bool Screen::hasBlink() const {
  return std::any_of(cells_.begin(), cells_.end(),
                     [](const Cell& c) { return attrBlinks(c.attr); });
}

}  // namespace zarn
