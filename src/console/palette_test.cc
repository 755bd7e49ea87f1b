#include "console/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "console/terminal/terminal_colors.h"
#include "testing/drawn_colors_test_support.h"

namespace zarn {
namespace {

// Reference ratios as WCAG's own examples and common checkers give them.
TEST(PaletteTest, ContrastRatiosAreWcags) {
  struct Case {
    std::uint32_t a, b;
    double ratio;
  };
  const Case cases[] = {
      {0x000000, 0xFFFFFF, 21.0},  // the most there is
      {0x777777, 0x777777, 1.0},   // none
      {0x767676, 0xFFFFFF, 4.54},  // the darkest grey that passes on white
      {0x777777, 0xFFFFFF, 4.48},  // and the one that just fails
      {0x595959, 0xFFFFFF, 7.0},  {0x0000AA, 0x000000, 1.58},  // the PC's blue on black
      {0xAA0000, 0x000000, 2.71},                              // its red
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(contrastRatio(rgbOf(c.a), rgbOf(c.b)), c.ratio, 0.005) << std::hex << c.a;
    EXPECT_DOUBLE_EQ(contrastRatio(rgbOf(c.a), rgbOf(c.b)), contrastRatio(rgbOf(c.b), rgbOf(c.a)));
  }
  // Below sRGB's knee a channel is linear: 10/255 gives 10/255/12.92.
  EXPECT_NEAR(relativeLuminance({0, 10, 0}), 0.7152 * 10 / 255 / 12.92, 1e-12);
}

// The hue of an sRGB colour in degrees, or -1 for a grey.
double hueOf(Rgb c) {
  const int hi = std::max({c.r, c.g, c.b});
  const int lo = std::min({c.r, c.g, c.b});
  if (hi == lo) return -1;
  const double d = hi - lo;
  double h = hi == c.r ? (c.g - c.b) / d : hi == c.g ? 2 + (c.b - c.r) / d : 4 + (c.r - c.g) / d;
  return std::fmod(60 * h + 360, 360);
}

// The PC's palette is the PC's colours, foreground and background alike;
// the high-contrast one changes lightness and saturation only: every colour
// keeps its hue, greys stay grey, black stays black, and no colour comes so
// near its bright twin that the two look alike.
TEST(PaletteTest, HighContrastKeepsEveryColoursHue) {
  for (int pc = 0; pc < 16; ++pc) {
    for (bool background : {false, true}) {
      if (background && pc >= 8) continue;
      SCOPED_TRACE(testing::Message() << pc << (background ? " behind" : " in front"));
      EXPECT_EQ(shownRgb(Contrast::Pc, background, pc), pcRgb(pc));
      const Rgb high = shownRgb(Contrast::High, background, pc);
      EXPECT_NEAR(hueOf(high), hueOf(pcRgb(pc)), 1.0);
      if (pc == 0) {
        EXPECT_EQ(high, (Rgb{0, 0, 0}));
      }
    }
  }
  // A colour stays apart from its bright twin, as the pictures' shading
  // and the menu's shadow need.
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_GE(
        contrastRatio(shownRgb(Contrast::High, false, pc), shownRgb(Contrast::High, false, pc + 8)),
        1.4)
        << pc << " and " << pc + 8;
  }
  // Backgrounds are taken mod 8, foregrounds mod 16.
  EXPECT_EQ(shownRgb(Contrast::Pc, true, 9), pcRgb(1));
  EXPECT_EQ(shownRgb(Contrast::High, true, 15), shownRgb(Contrast::High, true, 7));
  EXPECT_EQ(shownRgb(Contrast::High, false, 17), shownRgb(Contrast::High, false, 1));
}

// Every text colour on every background that a whole run draws, in both
// display modes and on the error screen, reads at 4.5 : 1 or more in high
// contrast, in direct colour and in the 256-colour cube. The PC's own colours do not: the run finds
// the pairs that fall short there, so it looks where it must.
TEST(PaletteTest, HighContrastGivesEveryPairTheGameDrawsFourAndAHalfToOne) {
  std::map<Pair, std::string> pairs;
  for (const auto& [mode, error] : {std::pair{1.0f, false}, {0.0f, false}, {1.0f, true}}) {
    SCOPED_TRACE(testing::Message() << "display mode " << mode << (error ? ", error" : ""));
    pairs.merge(pairsOfAWholeRun(mode, error));
  }
  std::set<Pair> short_on_the_pc;
  for (const auto& [pair, where] : pairs) {
    const auto [fg, bg] = pair;
    const double high =
        contrastRatio(shownRgb(Contrast::High, false, fg), shownRgb(Contrast::High, true, bg));
    EXPECT_GE(high, 4.5) << fg << " on " << bg << ", first at " << where;
    // A 256-colour terminal's nearest entries keep it too.
    const double cube = contrastRatio(paletteRgb(nearestPaletteIndex(Contrast::High, false, fg)),
                                      paletteRgb(nearestPaletteIndex(Contrast::High, true, bg)));
    EXPECT_GE(cube, 4.5) << fg << " on " << bg << " in the cube";
    if (contrastRatio(pcRgb(fg), pcRgb(bg)) < 4.5) short_on_the_pc.insert(pair);
  }
  // Blue on black (the error screen, the answer labels, "(Q)uit"), red
  // answers, white on the green boxes, red on the menu's blue.
  for (const Pair& p : {Pair{1, 0}, Pair{4, 0}, Pair{15, 2}, Pair{4, 1}}) {
    EXPECT_EQ(short_on_the_pc.count(p), 1u) << p.first << " on " << p.second;
  }
  EXPECT_GE(pairs.size(), 15u);
}

}  // namespace
}  // namespace zarn
