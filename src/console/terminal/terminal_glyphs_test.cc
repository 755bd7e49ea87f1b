#include "console/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn {
namespace {

TEST(TerminalGlyphsTest, EveryByteHasAPrintableAsciiStandIn) {
  for (int b = 0; b < 256; ++b) {
    NarrowGlyph g = narrowGlyph(static_cast<unsigned char>(b));
    EXPECT_GE(g.ascii, 32) << b;
    EXPECT_LE(g.ascii, 126) << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(g.ascii, static_cast<char>(b));
      EXPECT_EQ(g.acs, 0);
    }
    // Only codes that the VT100 line-drawing set defines.
    if (g.acs != 0) {
      EXPECT_NE(std::string("`afgjklmnqtuvwxyz{}~,+.-0").find(g.acs), std::string::npos) << b;
    }
  }
  EXPECT_EQ(narrowGlyph(0).ascii, ' ');
  EXPECT_EQ(narrowGlyph(255).ascii, ' ');
}

TEST(TerminalGlyphsTest, BoxDrawingFallsBackToTheLineDrawingSet) {
  struct Case {
    unsigned char byte;
    char acs;
    char ascii;
  };
  const Case cases[] = {
      {0xC4, 'q', '-'}, {0xCD, 'q', '='}, {0xB3, 'x', '|'}, {0xBA, 'x', '|'}, {0xDA, 'l', '+'},
      {0xC9, 'l', '+'}, {0xBF, 'k', '+'}, {0xBB, 'k', '+'}, {0xC0, 'm', '+'}, {0xC8, 'm', '+'},
      {0xD9, 'j', '+'}, {0xBC, 'j', '+'}, {0xC3, 't', '+'}, {0xB4, 'u', '+'}, {0xC2, 'w', '+'},
      {0xC1, 'v', '+'}, {0xC5, 'n', '+'}, {0xCE, 'n', '+'}, {0xB1, 'a', '#'}, {0xDB, '0', '#'},
      {0xF8, 'f', 'o'}, {0xF1, 'g', '+'}, {0x82, 0, 'e'},   {0x01, 0, 'o'},
  };
  for (const Case& c : cases) {
    NarrowGlyph g = narrowGlyph(c.byte);
    EXPECT_EQ(g.acs, c.acs) << int{c.byte};
    EXPECT_EQ(g.ascii, c.ascii) << int{c.byte};
  }
}

}  // namespace
}  // namespace zarn
