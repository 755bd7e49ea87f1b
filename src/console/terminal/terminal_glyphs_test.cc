#include "console/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/cp437.h"

namespace zarn {
namespace {

TEST(TerminalGlyphsTest, EveryByteHasAPrintableAsciiStandIn) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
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
    // int{} makes a failure print the byte's number instead of a raw character.
    EXPECT_EQ(g.acs, c.acs) << int{c.byte};
    EXPECT_EQ(g.ascii, c.ascii) << int{c.byte};
  }
}

// A font of ASCII, Latin-1 and code page 437 but for `missing`, as the
// console's Unicode map would report it.
FontHas fontWithout(std::u32string_view missing) {
  // The lambda keeps only a view of `missing`, so the characters must outlive the predicate; the
  // callers pass string literals.
  return [missing](char32_t c) {
    if (missing.find(c) != std::u32string_view::npos) return false;
    if (c < 0x100) return true;
    for (int b = 1; b < 255; ++b) {
      if (cp437ToUnicode(static_cast<unsigned char>(b)) == c) return true;
    }
    return false;
  };
}

TEST(TerminalGlyphsTest, AFontWithoutAGlyphGetsItsNearestStandIn) {
  // What Lat15-Fixed16 lacks.
  const FontHas lat15 = fontWithout(U"∙▀▄▌▐▓►☼");
  struct Case {
    unsigned char byte;
    char32_t shown;
  };
  const Case cases[] = {
      {0xF9, U'·'},
      {0xDF, U'█'},
      {0xDC, U'█'},
      {0xDD, U'█'},
      {0xDE, U'█'},
      {0xB2, U'▒'},
      {0x10, U'→'},
      {0x0F, U'¤'},
      // What it has stays itself.
      {0xDB, U'█'},
      {0xC9, U'╔'},
      {0x82, U'é'},
      {'A', U'A'},
      {0, U' '},
      {255, U' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyphInFont(c.byte, lat15), c.shown) << int{c.byte};
  }
  // With the line-drawing set but no double lines: the single ones.
  const FontHas single = fontWithout(U"═║╔╗╚╝");
  // The double lines have no near shapes listed, so their line-drawing codes decide: 0xCD has 'q'
  // and 0xC9 has 'l'.
  EXPECT_EQ(glyphInFont(0xCD, single), U'─');
  EXPECT_EQ(glyphInFont(0xC9, single), U'┌');
}

TEST(TerminalGlyphsTest, EveryByteShowsInAFontOfAsciiAlone) {
  const FontHas ascii = [](char32_t c) { return c >= 0x20 && c < 0x7F; };
  for (int b = 0; b < 256; ++b) {
    char32_t shown = glyphInFont(static_cast<unsigned char>(b), ascii);
    EXPECT_TRUE(ascii(shown)) << b;
    EXPECT_EQ(shown, static_cast<char32_t>(narrowGlyph(static_cast<unsigned char>(b)).ascii)) << b;
  }
  const FontHas everything = [](char32_t) { return true; };
  // 0 and 255 are left out because they are drawn as spaces whatever the font has.
  for (int b = 1; b < 255; ++b) {
    EXPECT_EQ(glyphInFont(static_cast<unsigned char>(b), everything),
              cp437ToUnicode(static_cast<unsigned char>(b)));
  }
}

// Anything but a Linux console (here a pipe, and no TERM=linux) has every
// glyph.
TEST(TerminalGlyphsTest, OnlyALinuxConsoleIsAsked) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The ioctl fails on a pipe, so there is no list, and terminalFont() must then accept everything
  // even under TERM=linux. The other two calls return before the descriptor is used.
  EXPECT_EQ(linuxConsoleGlyphs(fds[1]), std::nullopt);
  EXPECT_TRUE(terminalFont(fds[1], "linux")(U'▓'));
  EXPECT_TRUE(terminalFont(fds[1], "xterm-256color")(U'▓'));
  EXPECT_TRUE(terminalFont(fds[1], nullptr)(U'☼'));
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace zarn
