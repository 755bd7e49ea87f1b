#include "console/terminal/terminal_colors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace zarn {
namespace {

// The PC has blue in bit 0 and red in bit 2, curses the other way round, so those bits swap: 1
// becomes 4, 3 becomes 6, and 2 stays.
constexpr int kCursesOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The levels of each axis of the cube.
constexpr int kCubeLevel[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// Takes 16 to 255 only; a lower index would reach outside kCubeLevel. 196 gives i = 180, so levels
// 5, 0, 0 and the colour FF 00 00; 232 is the grey 8, 8, 8.
constexpr Rgb paletteColor(int index) {
  if (index >= 232) {
    const int v = 8 + 10 * (index - 232);
    return {v, v, v};
  }
  const int i = index - 16;
  return {kCubeLevel[i / 36], kCubeLevel[i / 6 % 6], kCubeLevel[i % 6]};
}

// The square root is left out because only the order of distances counts.
constexpr int distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The entry 16..255 nearest to `c`.
constexpr int nearestIndex(Rgb c) {
  int best = 16;
  for (int index = 17; index < 256; ++index) {
    if (distance(paletteColor(index), c) < distance(paletteColor(best), c)) best = index;
  }
  return best;
}

// The PC colour 0..count-1 nearest to `c`.
constexpr int nearestPc(Rgb c, int count) {
  int best = 0;
  for (int pc = 1; pc < count; ++pc) {
    if (distance(rgbOf(kPcColors[pc]), c) < distance(rgbOf(kPcColors[best]), c)) best = pc;
  }
  return best;
}

// Each palette's nearest entries, worked out once: the PC's 16, then the
// high-contrast foregrounds and backgrounds.
struct NearestTables {
  std::array<int, 16> pc{};
  std::array<int, 16> high_fg{};
  std::array<int, 8> high_bg{};
};

constexpr NearestTables nearestTables(int (*nearest)(Rgb, int), int bg_count) {
  NearestTables t;
  for (int pc = 0; pc < 16; ++pc) {
    t.pc[pc] = nearest(rgbOf(kPcColors[pc]), 16);
    t.high_fg[pc] = nearest(rgbOf(kHighContrastForegrounds[pc]), 16);
  }
  for (int pc = 0; pc < 8; ++pc)
    t.high_bg[pc] = nearest(rgbOf(kHighContrastBackgrounds[pc]), bg_count);
  return t;
}

constexpr int nearestIndexOf(Rgb c, int) { return nearestIndex(c); }

constexpr NearestTables kNearestIndex = nearestTables(nearestIndexOf, 0);
// Backgrounds among all 16 where the terminal has them, else the dark 8.
constexpr NearestTables kNearestPc16 = nearestTables(nearestPc, 16);
constexpr NearestTables kNearestPc8 = nearestTables(nearestPc, 8);

int lookUp(const NearestTables& t, Contrast contrast, bool background, int pc) {
  if (contrast == Contrast::Pc) return t.pc[static_cast<size_t>(background ? pc & 7 : pc & 15)];
  return background ? t.high_bg[static_cast<size_t>(pc & 7)]
                    : t.high_fg[static_cast<size_t>(pc & 15)];
}

// Light grey on black, the PC's default, lives in pair 0.
constexpr int kDefaultFg = 7;
constexpr int kDefaultBg = 0;

// Pair numbers run over the foregrounds the depth tells apart (16 or 8) and
// the 8 backgrounds, skipping the default that pair 0 holds: 127 or 63
// pairs, so an 8-colour terminal with 64 pairs has room for all of them.
int pairNumber(int fg, int bg) {
  // Numbers below the default's index 56 move up by one to fill its gap: 0 on 0 is pair 1, 6 on 7
  // is pair 56, and 7 on 1 stays 57.
  if (fg == kDefaultFg && bg == kDefaultBg) return 0;
  int index = fg * 8 + bg;
  return index < kDefaultFg * 8 + kDefaultBg ? index + 1 : index;
}

bool startsWith(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// The bright bit is carried over unchanged: 12 becomes 1 + 8 = 9.
int cursesColor(int pc) {
  pc &= 15;
  return kCursesOfPc[pc & 7] + (pc & 8);
}

Rgb paletteRgb(int index) { return paletteColor(std::clamp(index, 16, 255)); }

int nearestPaletteIndex(int pc) { return kNearestIndex.pc[static_cast<size_t>(pc & 15)]; }

int nearestPaletteIndex(Contrast contrast, bool background, int pc) {
  return lookUp(kNearestIndex, contrast, background, pc);
}

int nearestPcColor(Contrast contrast, bool background, int pc) {
  return lookUp(kNearestPc16, contrast, background, pc);
}

ColorScheme ColorScheme::forTerminal(bool has_colors, int colors, int pairs, Contrast contrast) {
  if (!has_colors || colors < 8 || pairs < 64) return ColorScheme(Depth::Mono, false, contrast);
  if (colors >= 16 && pairs >= 16 * 8) return ColorScheme(Depth::Sixteen, false, contrast);
  return ColorScheme(Depth::Eight, false, contrast);
}

ColorScheme ColorScheme::choose(const ColorFacts& f) {
  const ColorScheme through_curses = forTerminal(f.has_colors, f.colors, f.pairs, f.contrast);
  Depth want;
  if (f.requested == "direct") {
    want = Depth::Direct;
  } else if (f.requested == "256") {
    want = Depth::Cube;
  } else if (f.requested == "16") {
    want = Depth::Sixteen;
  } else if (!f.has_colors || startsWith(f.term, "linux")) {
    return through_curses;
  } else {
    const std::string colorterm = lower(f.colorterm);
    // GNU screen drops direct colours (the cells lose their colours), and
    // COLORTERM comes from the terminal outside it.
    const bool passed_on = f.tmux || !f.screen;
    if (f.terminfo_rgb || (passed_on && (colorterm == "truecolor" || colorterm == "24bit"))) {
      want = Depth::Direct;
    } else if (f.colors >= 256) {
      want = Depth::Cube;
    } else if (through_curses.depth() == Depth::Sixteen) {
      want = Depth::Sixteen;
    } else {
      return through_curses;
    }
  }
  if (f.renderer) return ColorScheme(want, true, f.contrast);
  // curses draws everything: its colours are terminfo's.
  if (want != Depth::Sixteen && through_curses.depth() == Depth::Sixteen && f.colors >= 256) {
    return ColorScheme(Depth::Cube, false, f.contrast);
  }
  return through_curses;
}

std::vector<PairColors> ColorScheme::pairs() const {
  std::vector<PairColors> out;
  if (depth_ == Depth::Mono || depth_ == Depth::Direct || renderer_colors_) return out;
  // At 8 colours a PC colour and its bright twin share a pair.
  std::vector<bool> listed(16 * 8 + 1, false);
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      CellStyle s = style(fg, bg);
      if (s.pair == 0 || listed[static_cast<size_t>(s.pair)]) continue;
      listed[static_cast<size_t>(s.pair)] = true;
      out.push_back({s.pair, s.fg, s.bg});
    }
  }
  return out;
}

PairColors ColorScheme::defaultColors() const {
  CellStyle s = style(kDefaultFg, kDefaultBg);
  // Direct and mono depths set no curses colours in style, so the plain curses numbers for 7 on 0
  // stand in.
  if (s.fg < 0) return {0, cursesColor(kDefaultFg), cursesColor(kDefaultBg)};
  return {0, s.fg, s.bg};
}

CellStyle ColorScheme::style(int fg, int bg) const {
  fg &= 15;
  bg &= 7;
  CellStyle s;
  switch (depth_) {
    case Depth::Direct:
      s.pair = pairNumber(fg, bg);
      break;
    case Depth::Cube:
      s.fg = nearestPaletteIndex(contrast_, false, fg);
      s.bg = nearestPaletteIndex(contrast_, true, bg);
      s.pair = pairNumber(fg, bg);
      break;
    case Depth::Sixteen:
      s.fg = cursesColor(nearestPcColor(contrast_, false, fg));
      s.bg = cursesColor(nearestPcColor(contrast_, true, bg));
      s.pair = pairNumber(fg, bg);
      break;
    case Depth::Eight: {
      // The pair follows the colours shown, so that a colour and its bright
      // twin share one only where they show alike.
      const int shown_fg = nearestPcColor(contrast_, false, fg);
      const int shown_bg = lookUp(kNearestPc8, contrast_, true, bg);
      s.fg = cursesColor(shown_fg & 7);
      s.bg = cursesColor(shown_bg);
      s.pair = pairNumber(shown_fg & 7, shown_bg);
      s.bold = shown_fg >= 8;
      break;
    }
    case Depth::Mono:
      // As on a monochrome adapter: a light background is reverse video.
      s.bold = fg >= 8;
      s.reverse = bg == 7 || (bg != 0 && (fg & 7) == 0);
      break;
  }
  return s;
}

std::string ColorScheme::sgrColor(bool background, int pc) const {
  pc = background ? pc & 7 : pc & 15;
  switch (depth_) {
    case Depth::Direct: {
      const Rgb c = shownRgb(contrast_, background, pc);
      return std::string(background ? "48;2;" : "38;2;") + std::to_string(c.r) + ";" +
             std::to_string(c.g) + ";" + std::to_string(c.b);
    }
    case Depth::Cube:
      return std::string(background ? "48;5;" : "38;5;") +
             std::to_string(nearestPaletteIndex(contrast_, background, pc));
    default: {
      // 30-37 and 40-47, the bright ones 90-97 and 100-107.
      const int ansi = cursesColor(nearestPcColor(contrast_, background, pc));
      return std::to_string((ansi >= 8 ? 90 : 30) + (background ? 10 : 0) + (ansi & 7));
    }
  }
}

}  // namespace zarn
