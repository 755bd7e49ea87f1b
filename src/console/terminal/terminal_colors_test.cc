#include "console/terminal/terminal_colors.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace zarn {
namespace {

TEST(TerminalColorsTest, MapsPcColoursToCursesColours) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(cursesColor(pc), expected[pc]) << pc;
    EXPECT_EQ(cursesColor(cursesColor(pc)), pc) << "its own inverse";
  }
}

struct Terminal {
  int colors;
  int pairs;
  ColorScheme::Depth depth;
};

// Every PC combination must reach the screen as its own colours: a pair that
// is set up with exactly those colours (pair 0 being grey on black), and a
// pair number the terminal has.
TEST(TerminalColorsTest, EveryCombinationHasItsOwnPairWithinTheTerminalsPairs) {
  const Terminal terminals[] = {
      {256, 65536, ColorScheme::Depth::kSixteen},  // tmux-256color, xterm-256color
      {16, 256, ColorScheme::Depth::kSixteen},     // xterm-16color
      {16, 64, ColorScheme::Depth::kEight},        // 16 colours but too few pairs
      {8, 64, ColorScheme::Depth::kEight},         // linux, screen, xterm
  };
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(testing::Message() << t.colors << " colours, " << t.pairs << " pairs");
    ColorScheme scheme = ColorScheme::forTerminal(true, t.colors, t.pairs);
    ASSERT_EQ(scheme.depth(), t.depth);
    std::map<int, std::pair<int, int>> defined = {{0, {7, 0}}};
    for (const PairColors& p : scheme.pairs()) {
      EXPECT_GT(p.pair, 0);
      EXPECT_LT(p.pair, t.pairs);
      EXPECT_TRUE(defined.emplace(p.pair, std::make_pair(p.fg, p.bg)).second) << "pair " << p.pair;
    }
    bool sixteen = t.depth == ColorScheme::Depth::kSixteen;
    std::set<std::pair<int, bool>> seen;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        CellStyle s = scheme.style(fg, bg);
        ASSERT_EQ(defined.count(s.pair), 1u) << fg << " on " << bg;
        int want_fg = sixteen ? cursesColor(fg) : cursesColor(fg & 7);
        EXPECT_EQ(defined[s.pair], std::make_pair(want_fg, cursesColor(bg))) << fg << " on " << bg;
        EXPECT_EQ(s.fg, want_fg);
        EXPECT_EQ(s.bg, cursesColor(bg));
        EXPECT_EQ(s.bold, !sixteen && fg >= 8) << fg << " on " << bg;
        EXPECT_FALSE(s.reverse);
        EXPECT_TRUE(seen.emplace(s.pair, s.bold).second) << "two combinations look alike";
      }
    }
  }
}

TEST(TerminalColorsTest, BackgroundsAreTakenModEight) {
  ColorScheme scheme = ColorScheme::forTerminal(true, 256, 65536);
  EXPECT_EQ(scheme.style(14, 9), scheme.style(14, 1));
  EXPECT_EQ(scheme.style(7, 0).pair, 0);
}

TEST(TerminalColorsTest, WithoutColoursBrightIsBoldAndLightBackgroundsReverse) {
  for (ColorScheme scheme :
       {ColorScheme::forTerminal(false, 0, 0), ColorScheme::forTerminal(true, 8, 8)}) {
    ASSERT_EQ(scheme.depth(), ColorScheme::Depth::kMono);
    EXPECT_TRUE(scheme.pairs().empty());
    EXPECT_EQ(scheme.style(7, 0), (CellStyle{-1, -1, 0, false, false}));
    EXPECT_EQ(scheme.style(15, 0), (CellStyle{-1, -1, 0, true, false}));
    EXPECT_EQ(scheme.style(0, 7), (CellStyle{-1, -1, 0, false, true}));
    EXPECT_EQ(scheme.style(15, 1), (CellStyle{-1, -1, 0, true, false}));
  }
}

}  // namespace
}  // namespace zarn
