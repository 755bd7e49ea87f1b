#include "console/terminal/terminal_colors.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace zarn {
namespace {

TEST(TerminalColorsTest, MapsPcColorsToCursesColors) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // The swap exchanges the red and blue bits and keeps the rest: PC 6 (binary 110) becomes curses
  // 3 (011), and 3 becomes 6 again. That is why one function serves both directions.
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(cursesColor(pc), expected[pc]) << pc;
    EXPECT_EQ(cursesColor(cursesColor(pc)), pc) << "its own inverse";
  }
}

// What curses reports as COLORS and COLOR_PAIRS, with the depth those two numbers must lead to.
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
      {256, 65536, ColorScheme::Depth::Sixteen},  // tmux-256color, xterm-256color
      {16, 256, ColorScheme::Depth::Sixteen},     // xterm-16color
      {16, 64, ColorScheme::Depth::Eight},        // 16 colours but too few pairs
      {8, 64, ColorScheme::Depth::Eight},         // linux, screen, xterm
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
    bool sixteen = t.depth == ColorScheme::Depth::Sixteen;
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
  // Background 9 is 9 mod 8 = 1, so the whole style must match, pair included. Were the high bit
  // kept, the pair number could leave the range that pairs() sets up.
  EXPECT_EQ(scheme.style(14, 9), scheme.style(14, 1));
  EXPECT_EQ(scheme.style(7, 0).pair, 0);
}

TEST(TerminalColorsTest, WithoutColorsBrightIsBoldAndLightBackgroundsReverse) {
  for (ColorScheme scheme :
       {ColorScheme::forTerminal(false, 0, 0), ColorScheme::forTerminal(true, 8, 8)}) {
    ASSERT_EQ(scheme.depth(), ColorScheme::Depth::Mono);
    EXPECT_TRUE(scheme.pairs().empty());
    EXPECT_EQ(scheme.style(7, 0), (CellStyle{-1, -1, 0, false, false}));
    EXPECT_EQ(scheme.style(15, 0), (CellStyle{-1, -1, 0, true, false}));
    EXPECT_EQ(scheme.style(0, 7), (CellStyle{-1, -1, 0, false, true}));
    EXPECT_EQ(scheme.style(15, 1), (CellStyle{-1, -1, 0, true, false}));
  }
}

// The PC's colours and the palette entries that stand for them, worked out
// by hand from the cube's levels 00 5F 87 AF D7 FF and the grey ramp 08 + 10k.
TEST(TerminalColorsTest, EachPcColorHasItsRgbAndItsNearestPaletteEntry) {
  // One PC colour with its exact RGB, the palette entry that must be chosen for it, and the RGB of
  // that entry.
  struct Row {
    int pc;
    Rgb rgb;
    int index;
    Rgb palette;
  };
  // For brown, AA is nearest to AF (level 3), 55 to 5F (level 1) and 00 to 00 (level 0), so the
  // entry is 16 + 36 * 3 + 6 * 1 + 0 = 130. For light grey, A8 is off by 2 in each channel and AF
  // by 5, so ramp entry 232 + 16 = 248 wins.
  const Row rows[] = {
      {0, {0x00, 0x00, 0x00}, 16, {0x00, 0x00, 0x00}},
      {1, {0x00, 0x00, 0xAA}, 19, {0x00, 0x00, 0xAF}},
      {2, {0x00, 0xAA, 0x00}, 34, {0x00, 0xAF, 0x00}},
      {3, {0x00, 0xAA, 0xAA}, 37, {0x00, 0xAF, 0xAF}},
      {4, {0xAA, 0x00, 0x00}, 124, {0xAF, 0x00, 0x00}},
      {5, {0xAA, 0x00, 0xAA}, 127, {0xAF, 0x00, 0xAF}},
      {6, {0xAA, 0x55, 0x00}, 130, {0xAF, 0x5F, 0x00}},  // brown, not olive
      {7, {0xAA, 0xAA, 0xAA}, 248, {0xA8, 0xA8, 0xA8}},  // the grey ramp beats the cube's AFAFAF
      {8, {0x55, 0x55, 0x55}, 240, {0x58, 0x58, 0x58}},
      {9, {0x55, 0x55, 0xFF}, 63, {0x5F, 0x5F, 0xFF}},
      {10, {0x55, 0xFF, 0x55}, 83, {0x5F, 0xFF, 0x5F}},
      {11, {0x55, 0xFF, 0xFF}, 87, {0x5F, 0xFF, 0xFF}},
      {12, {0xFF, 0x55, 0x55}, 203, {0xFF, 0x5F, 0x5F}},
      {13, {0xFF, 0x55, 0xFF}, 207, {0xFF, 0x5F, 0xFF}},
      {14, {0xFF, 0xFF, 0x55}, 227, {0xFF, 0xFF, 0x5F}},
      {15, {0xFF, 0xFF, 0xFF}, 231, {0xFF, 0xFF, 0xFF}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(pcRgb(r.pc), r.rgb) << r.pc;
    EXPECT_EQ(nearestPaletteIndex(r.pc), r.index) << r.pc;
    EXPECT_EQ(paletteRgb(r.index), r.palette) << r.pc;
  }
  // The two ends of the ramp: k = 0 gives 8, and k = 23 gives 8 + 230 = 238, which is EE.
  EXPECT_EQ(paletteRgb(232), (Rgb{0x08, 0x08, 0x08}));
  EXPECT_EQ(paletteRgb(255), (Rgb{0xEE, 0xEE, 0xEE}));
}

// Which colours each terminal gets, and who sends them.
TEST(TerminalColorsTest, ChoosesTheRichestColorsTheTerminalPassesOn) {
  using D = ColorScheme::Depth;
  struct Case {
    const char* what;
    ColorFacts facts;
    D depth;
    bool renderer_colors;
  };
  auto facts = [](const char* term, const char* colorterm, int colors, int pairs) {
    ColorFacts f;
    f.term = term;
    f.colorterm = colorterm;
    f.has_colors = colors > 0;
    f.colors = colors;
    f.pairs = pairs;
    return f;
  };
  auto with = [](ColorFacts f, auto change) {
    change(f);
    return f;
  };
  const ColorFacts xterm256 = facts("xterm-256color", "", 256, 65536);
  const ColorFacts truecolor = facts("xterm-256color", "truecolor", 256, 65536);
  const Case cases[] = {
      {"COLORTERM=truecolor", truecolor, D::Direct, true},
      {"COLORTERM=24bit", facts("xterm-256color", "24bit", 256, 65536), D::Direct, true},
      {"COLORTERM in capitals", facts("xterm-256color", "TrueColor", 256, 65536), D::Direct, true},
      {"terminfo RGB", with(xterm256, [](ColorFacts& f) { f.terminfo_rgb = true; }), D::Direct,
       true},
      {"256 colours", xterm256, D::Cube, true},
      {"COLORTERM of another kind", facts("xterm-256color", "rxvt-xpm", 256, 65536), D::Cube, true},
      {"tmux",
       with(facts("tmux-256color", "truecolor", 256, 65536), [](ColorFacts& f) { f.tmux = true; }),
       D::Direct, true},
      {"GNU screen drops direct colour",
       with(facts("screen-256color", "truecolor", 256, 65536),
            [](ColorFacts& f) { f.screen = true; }),
       D::Cube, true},
      {"tmux inside GNU screen",
       with(facts("tmux-256color", "truecolor", 256, 65536),
            [](ColorFacts& f) { f.screen = f.tmux = true; }),
       D::Direct, true},
      {"16 colours", facts("xterm-16color", "", 16, 256), D::Sixteen, true},
      {"8 colours", facts("xterm", "truecolor", 8, 64), D::Direct, true},
      {"8 colours, no COLORTERM", facts("xterm", "", 8, 64), D::Eight, false},
      {"the Linux console", facts("linux", "truecolor", 8, 64), D::Eight, false},
      {"no colours", facts("vt220", "truecolor", 0, 0), D::Mono, false},
      {"ZARN_COLORS=16", with(truecolor, [](ColorFacts& f) { f.requested = "16"; }), D::Sixteen,
       true},
      {"ZARN_COLORS=256", with(truecolor, [](ColorFacts& f) { f.requested = "256"; }), D::Cube,
       true},
      {"ZARN_COLORS=direct on 8 colours",
       with(facts("xterm", "", 8, 64), [](ColorFacts& f) { f.requested = "direct"; }), D::Direct,
       true},
      {"ZARN_COLORS=256 on the console",
       with(facts("linux", "", 8, 64), [](ColorFacts& f) { f.requested = "256"; }), D::Cube, true},
      {"ZARN_COLORS of another kind",
       with(xterm256, [](ColorFacts& f) { f.requested = "truecolour"; }), D::Cube, true},
      {"curses draws: the cube at most", with(truecolor, [](ColorFacts& f) { f.renderer = false; }),
       D::Cube, false},
      {"curses draws: its 16 colours",
       with(facts("xterm-16color", "truecolor", 16, 256),
            [](ColorFacts& f) { f.renderer = false; }),
       D::Sixteen, false},
  };
  for (const Case& c : cases) {
    const ColorScheme scheme = ColorScheme::choose(c.facts);
    EXPECT_EQ(scheme.depth(), c.depth) << c.what;
    EXPECT_EQ(scheme.rendererColors(), c.renderer_colors) << c.what;
    if (scheme.rendererColors()) {
      EXPECT_TRUE(scheme.pairs().empty()) << c.what;
    }
  }
}

TEST(TerminalColorsTest, SendsEachDepthsOwnCodes) {
  // The other facts stay at their defaults, with no colours reported at all, so this also shows
  // that a request is honoured without regard to what curses found.
  auto requested = [](const char* mode) {
    ColorFacts f;
    f.requested = mode;
    return ColorScheme::choose(f);
  };
  const ColorScheme direct = requested("direct");
  EXPECT_EQ(direct.sgrColor(false, 6), "38;2;170;85;0");
  EXPECT_EQ(direct.sgrColor(true, 0), "48;2;0;0;0");
  EXPECT_EQ(direct.sgrColor(true, 8 + 1), "48;2;0;0;170") << "backgrounds mod 8";
  const ColorScheme cube = requested("256");
  EXPECT_EQ(cube.sgrColor(false, 7), "38;5;248");
  EXPECT_EQ(cube.sgrColor(true, 0), "48;5;16");
  const ColorScheme sixteen = requested("16");
  // The 16-colour codes go through cursesColor(): PC 1 is curses 4, so 30 + 4 = 34. PC 14 is
  // curses 11, a bright one, so 90 + 3 = 93. As a background PC 4 is curses 1, so 40 + 1 = 41.
  EXPECT_EQ(sixteen.sgrColor(false, 1), "34");
  EXPECT_EQ(sixteen.sgrColor(false, 14), "93");
  EXPECT_EQ(sixteen.sgrColor(true, 4), "41");
  // Combinations that look different stay apart for the renderer too.
  std::set<int> ids;
  // In direct colour fg and bg of a style are both -1, so the pair number alone tells two
  // combinations apart, even though curses never sets these pairs up.
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) ids.insert(direct.style(fg, bg).pair);
  }
  EXPECT_EQ(ids.size(), 128u);
}

// Where curses draws the cube itself, its pairs and pair 0 hold palette
// entries, not the themable ANSI colours.
TEST(TerminalColorsTest, CursesDrawsTheCubeWithPaletteEntries) {
  ColorFacts f;
  f.term = "xterm-256color";
  f.has_colors = true;
  f.colors = 256;
  f.pairs = 65536;
  f.renderer = false;
  const ColorScheme cube = ColorScheme::choose(f);
  ASSERT_EQ(cube.depth(), ColorScheme::Depth::Cube);
  EXPECT_EQ(cube.defaultColors().fg, 248);
  EXPECT_EQ(cube.defaultColors().bg, 16);
  EXPECT_EQ(cube.pairs().size(), 127u);
  for (const PairColors& p : cube.pairs()) {
    EXPECT_GE(p.fg, 16);
    EXPECT_GE(p.bg, 16);
  }
  EXPECT_EQ(cube.style(6, 1).fg, 130);
  EXPECT_EQ(cube.style(6, 1).bg, 19);
}

// High contrast: its own colours exactly in direct colour, and the nearest
// entries of the cube and of the 16 ANSI colours (worked out by hand from
// the palette), bright backgrounds included; the PC's stay the default.
TEST(TerminalColorsTest, HighContrastSendsItsColoursAtEveryDepth) {
  auto requested = [](const char* mode, Contrast contrast) {
    ColorFacts f;
    f.requested = mode;
    f.contrast = contrast;
    return ColorScheme::choose(f);
  };
  struct Case {
    const char* mode;
    bool background;
    int pc;
    const char* pc_code;
    const char* high_code;
  };
  const Case cases[] = {
      {"direct", false, 1, "38;2;0;0;170", "38;2;95;95;255"},  // blue on black
      {"direct", true, 1, "48;2;0;0;170", "48;2;0;0;135"},     // behind white
      {"direct", true, 15, "48;2;170;170;170", "48;2;255;255;255"},
      {"direct", false, 15, "38;2;255;255;255", "38;2;255;255;255"},
      {"256", false, 1, "38;5;19", "38;5;63"},
      {"256", false, 4, "38;5;124", "38;5;203"},
      {"256", false, 6, "38;5;130", "38;5;166"},
      {"256", false, 8, "38;5;240", "38;5;243"},
      {"256", true, 1, "48;5;19", "48;5;18"},
      {"256", true, 2, "48;5;34", "48;5;28"},
      {"256", true, 7, "48;5;248", "48;5;231"},
      {"16", false, 1, "34", "94"},
      {"16", false, 4, "31", "91"},
      {"16", false, 14, "93", "93"},
      {"16", true, 1, "44", "44"},
      {"16", true, 7, "47", "107"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.mode << (c.background ? " background " : " foreground ") << c.pc);
    EXPECT_EQ(requested(c.mode, Contrast::Pc).sgrColor(c.background, c.pc), c.pc_code);
    const ColorScheme high = requested(c.mode, Contrast::High);
    EXPECT_EQ(high.contrast(), Contrast::High);
    EXPECT_EQ(high.sgrColor(c.background, c.pc), c.high_code);
  }
}

// Through curses' pairs, high contrast too gives every combination a pair
// that holds exactly its colours, within the terminal's pairs; combinations
// share a pair only where they look alike.
TEST(TerminalColorsTest, HighContrastPairsHoldTheirOwnColors) {
  for (const auto& [colors, pairs] : {std::pair{256, 65536}, {16, 64}, {8, 64}}) {
    SCOPED_TRACE(testing::Message() << colors << " colours, " << pairs << " pairs");
    const ColorScheme scheme = ColorScheme::forTerminal(true, colors, pairs, Contrast::High);
    std::map<int, std::pair<int, int>> defined = {
        {0, {scheme.defaultColors().fg, scheme.defaultColors().bg}}};
    for (const PairColors& p : scheme.pairs()) {
      EXPECT_LT(p.pair, pairs);
      EXPECT_TRUE(defined.emplace(p.pair, std::make_pair(p.fg, p.bg)).second) << "pair " << p.pair;
    }
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        const CellStyle s = scheme.style(fg, bg);
        ASSERT_EQ(defined.count(s.pair), 1u) << fg << " on " << bg;
        EXPECT_EQ(defined[s.pair], std::make_pair(s.fg, s.bg)) << fg << " on " << bg;
      }
    }
  }
  // The white behind a name is a bright background where there are 16
  // colours, and light grey where there are 8; blue on black shows bright.
  const ColorScheme sixteen = ColorScheme::forTerminal(true, 16, 256, Contrast::High);
  EXPECT_EQ(sixteen.style(0, 7).bg, 15);
  const ColorScheme eight = ColorScheme::forTerminal(true, 8, 64, Contrast::High);
  EXPECT_EQ(eight.style(0, 7).bg, 7);
  EXPECT_EQ(eight.style(1, 0), (CellStyle{4, 0, eight.style(9, 0).pair, true, false}));
}

}  // namespace
}  // namespace zarn
