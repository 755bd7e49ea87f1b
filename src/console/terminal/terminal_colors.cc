#include "console/terminal/terminal_colors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace zarn {
namespace {

constexpr int kCursesOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The standard CGA/EGA/VGA colours.
constexpr Rgb kPcRgb[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The levels of each axis of the cube.
constexpr int kCubeLevel[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

constexpr Rgb paletteColor(int index) {
  if (index >= 232) {
    const int v = 8 + 10 * (index - 232);
    return {v, v, v};
  }
  const int i = index - 16;
  return {kCubeLevel[i / 36], kCubeLevel[i / 6 % 6], kCubeLevel[i % 6]};
}

constexpr int distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

constexpr std::array<int, 16> nearestIndices() {
  std::array<int, 16> out{};
  for (int pc = 0; pc < 16; ++pc) {
    int best = 16;
    for (int index = 17; index < 256; ++index) {
      if (distance(paletteColor(index), kPcRgb[pc]) < distance(paletteColor(best), kPcRgb[pc])) {
        best = index;
      }
    }
    out[pc] = best;
  }
  return out;
}

constexpr std::array<int, 16> kNearest = nearestIndices();

// Light grey on black, the PC's default, lives in pair 0.
constexpr int kDefaultFg = 7;
constexpr int kDefaultBg = 0;

// Pair numbers run over the foregrounds the depth tells apart (16 or 8) and
// the 8 backgrounds, skipping the default that pair 0 holds: 127 or 63
// pairs, so an 8-colour terminal with 64 pairs has room for all of them.
int pairNumber(int fg, int bg) {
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

int cursesColor(int pc) {
  pc &= 15;
  return kCursesOfPc[pc & 7] + (pc & 8);
}

Rgb pcRgb(int pc) { return kPcRgb[pc & 15]; }

Rgb paletteRgb(int index) { return paletteColor(std::clamp(index, 16, 255)); }

int nearestPaletteIndex(int pc) { return kNearest[pc & 15]; }

ColorScheme ColorScheme::forTerminal(bool has_colors, int colors, int pairs) {
  if (!has_colors || colors < 8 || pairs < 64) return ColorScheme(Depth::Mono, false);
  if (colors >= 16 && pairs >= 16 * 8) return ColorScheme(Depth::Sixteen, false);
  return ColorScheme(Depth::Eight, false);
}

ColorScheme ColorScheme::choose(const ColorFacts& f) {
  const ColorScheme through_curses = forTerminal(f.has_colors, f.colors, f.pairs);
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
  if (f.renderer) return ColorScheme(want, true);
  // curses draws everything: its colours are terminfo's.
  if (want != Depth::Sixteen && through_curses.depth() == Depth::Sixteen && f.colors >= 256) {
    return ColorScheme(Depth::Cube, false);
  }
  return through_curses;
}

std::vector<PairColors> ColorScheme::pairs() const {
  std::vector<PairColors> out;
  if (depth_ == Depth::Mono || depth_ == Depth::Direct || renderer_colors_) return out;
  int foregrounds = depth_ == Depth::Eight ? 8 : 16;
  for (int fg = 0; fg < foregrounds; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      CellStyle s = style(fg, bg);
      if (s.pair != 0) out.push_back({s.pair, s.fg, s.bg});
    }
  }
  return out;
}

PairColors ColorScheme::defaultColors() const {
  CellStyle s = style(kDefaultFg, kDefaultBg);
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
      s.fg = nearestPaletteIndex(fg);
      s.bg = nearestPaletteIndex(bg);
      s.pair = pairNumber(fg, bg);
      break;
    case Depth::Sixteen:
      s.fg = cursesColor(fg);
      s.bg = cursesColor(bg);
      s.pair = pairNumber(fg, bg);
      break;
    case Depth::Eight:
      s.fg = cursesColor(fg & 7);
      s.bg = cursesColor(bg);
      s.pair = pairNumber(fg & 7, bg);
      s.bold = fg >= 8;
      break;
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
      const Rgb c = pcRgb(pc);
      return std::string(background ? "48;2;" : "38;2;") + std::to_string(c.r) + ";" +
             std::to_string(c.g) + ";" + std::to_string(c.b);
    }
    case Depth::Cube:
      return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearestPaletteIndex(pc));
    default: {
      // 30-37 and 40-47, the bright ones 90-97.
      const int ansi = cursesColor(pc);
      return std::to_string((ansi >= 8 ? 90 : 30) + (background ? 10 : 0) + (ansi & 7));
    }
  }
}

}  // namespace zarn
