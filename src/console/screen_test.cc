#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn {
namespace {

TEST(ScreenTest, PrintsAtTheCursorInTheCurrentColors) {
  Screen s;
  s.setForeground(20);  // 4, blinking
  s.setBackground(9);   // shown as 1
  s.locate(3, 5);
  s.print("AB");
  EXPECT_EQ(s.at(3, 5), (Cell{'A', 0x94}));
  EXPECT_EQ(s.at(3, 6), (Cell{'B', 0x94}));
  EXPECT_EQ(s.foreground(), 20);
  EXPECT_EQ(s.background(), 1);
  EXPECT_EQ(s.cursorCol(), 7);
}

TEST(ScreenTest, ClearBlanksInTheBackgroundAndHomes) {
  Screen s;
  s.setForeground(31);
  s.setBackground(2);
  s.locate(10, 10);
  s.print("x");
  s.clear();
  for (const Cell& c : s.cells()) EXPECT_EQ(c, (Cell{' ', 0x2F}));  // never blinking
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
}

TEST(ScreenTest, WrapsAfterColumn80AndALineEndThenMovesDownOnce) {
  Screen s;
  s.locate(4, 79);
  s.print("abc");
  EXPECT_EQ(s.at(4, 79).ch, 'a');
  EXPECT_EQ(s.at(4, 80).ch, 'b');
  EXPECT_EQ(s.at(5, 1).ch, 'c');

  // Exactly 80 characters then a line end: one row down, not two.
  s.locate(7, 1);
  s.print(std::string(80, '='));
  s.lineEnd();
  EXPECT_EQ(s.cursorRow(), 8);
  EXPECT_EQ(s.cursorCol(), 1);
  // A second line end is an ordinary one again.
  s.lineEnd();
  EXPECT_EQ(s.cursorRow(), 9);
}

TEST(ScreenTest, Character29MovesLeftWithoutWriting) {
  Screen s;
  s.locate(8, 22);
  s.print("AB");
  s.print("\x1d \x1d");  // the name field's backspace
  EXPECT_EQ(s.rowBytes(8).substr(21, 3), "A  ");
  EXPECT_EQ(s.cursorCol(), 23);
  s.locate(2, 1);
  s.print("\x1d");
  EXPECT_EQ(s.cursorCol(), 1);  // never past column 1
}

TEST(ScreenTest, TheBottomEdgeScrollsUpOneRowAndStaysOnRow25) {
  Screen s;
  s.locate(1, 1);
  s.print("top");
  s.locate(25, 1);
  s.print("last");
  s.lineEnd();
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.rowBytes(24).substr(0, 4), "last");
  EXPECT_EQ(s.rowBytes(25), std::string(80, ' '));
  EXPECT_NE(s.rowBytes(1).substr(0, 3), "top");

  // Filling row 24 exactly, as the menu does, never scrolls.
  Screen m;
  m.locate(24, 1);
  m.print(std::string(80, '\xc5'));
  m.lineEnd();
  EXPECT_EQ(m.rowBytes(24), std::string(80, '\xc5'));
  EXPECT_EQ(m.cursorRow(), 25);
}

TEST(ScreenTest, TheLastCellWaitsToWrapSoItNeverScrollsByItself) {
  Screen s;
  s.locate(1, 1);
  s.print("top");
  s.locate(25, 79);
  s.print("\xbc\xd9");
  EXPECT_EQ(s.rowBytes(1).substr(0, 3), "top");  // nothing scrolled
  EXPECT_EQ(s.at(25, 80).ch, 0xd9);
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.cursorCol(), 80);
  // The next glyph wraps, scrolling then; a line end scrolls once.
  Screen next = s;
  next.print("n");
  EXPECT_EQ(next.rowBytes(24).substr(78, 2), "\xbc\xd9");
  EXPECT_EQ(next.at(25, 1).ch, 'n');
  Screen line_end = s;
  line_end.lineEnd();
  EXPECT_EQ(line_end.rowBytes(24).substr(78, 2), "\xbc\xd9");
  EXPECT_EQ(line_end.rowBytes(25), std::string(80, ' '));
  EXPECT_EQ(line_end.cursorCol(), 1);
  // A locate (or a clear) drops the waiting wrap.
  s.locate(1, 1);
  s.print("T");
  EXPECT_EQ(s.rowBytes(1).substr(0, 3), "Top");
  EXPECT_EQ(s.at(25, 80).ch, 0xd9);
}

TEST(ScreenTest, RowsReadBackAsGlyphs) {
  Screen s;
  s.locate(1, 1);
  s.print("\xc9\xcd\x10\x01");
  EXPECT_EQ(s.rowUtf8(1).substr(0, 12), "╔═►☺");
  EXPECT_FALSE(s.hasBlink());
  s.setForeground(16 + 4);
  s.print("x");
  EXPECT_TRUE(s.hasBlink());
}

}  // namespace
}  // namespace zarn
