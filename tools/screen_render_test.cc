#include "screen_render.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn {
namespace {

ScreenCells sample() {
  ScreenCells cells;
  cells.fill(Cell{' ', 0x07});
  cells[0] = Cell{'<', 0x14};       // red on blue: the PC and SGR orders differ
  cells[1] = Cell{0xDB, 0x8E};      // blinking yellow full block
  cells[2] = Cell{'&', 0x06};       // brown
  cells[kCols] = Cell{0x01, 0x70};  // a smiley, black on light grey
  return cells;
}

TEST(ScreenRenderTest, AnsiMapsPcColorsToTerminalColors) {
  const std::string out = renderAnsi(sample());
  const std::string first = "\x1b[0;31;44m<\x1b[0;93;40;5m\xE2\x96\x88\x1b[0;33;40m&\x1b[0;37;40m ";
  EXPECT_EQ(out.substr(0, first.size()), first);
  EXPECT_EQ(out.substr(out.find('\n') - 4, 5), "\x1b[0m\n");
  // 25 lines, the second starting with the smiley in black on light grey.
  size_t second = out.find('\n') + 1;
  const std::string smiley = "\x1b[0;30;47m\xE2\x98\xBA";
  EXPECT_EQ(out.substr(second, smiley.size()), smiley);
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 25u);
}

TEST(ScreenRenderTest, HtmlShowsPaletteBlocksAndBlink) {
  const std::string out = renderHtml(sample(), "a<b");
  EXPECT_NE(out.find("<title>a&lt;b</title>"), std::string::npos);
  EXPECT_NE(out.find(".f6{color:#AA5500}"), std::string::npos);
  EXPECT_NE(out.find(".g1{background:#0000AA}"), std::string::npos);
  EXPECT_NE(out.find("<span class=\"f4 g1\">&lt;</span>"
                     "<span class=\"f14 g0 k\"><i class=\"a\"></i></span>"
                     "<span class=\"f6 g0\">&amp;</span>"),
            std::string::npos);
  EXPECT_NE(out.find("<span class=\"f0 g7\">\xE2\x98\xBA</span>"), std::string::npos);
  size_t cells = 0;
  for (size_t at = out.find("<span class="); at != std::string::npos;
       at = out.find("<span class=", at + 1)) {
    ++cells;
  }
  EXPECT_EQ(cells, 2000u);
}

}  // namespace
}  // namespace zarn
