#include "console/terminal/terminal_colors.h"

namespace zarn {
namespace {

constexpr int kCursesOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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

}  // namespace

int cursesColor(int pc) {
  pc &= 15;
  return kCursesOfPc[pc & 7] + (pc & 8);
}

ColorScheme ColorScheme::forTerminal(bool has_colors, int colors, int pairs) {
  if (!has_colors || colors < 8 || pairs < 64) return ColorScheme(Depth::kMono);
  if (colors >= 16 && pairs >= 16 * 8) return ColorScheme(Depth::kSixteen);
  return ColorScheme(Depth::kEight);
}

std::vector<PairColors> ColorScheme::pairs() const {
  std::vector<PairColors> out;
  if (depth_ == Depth::kMono) return out;
  int foregrounds = depth_ == Depth::kSixteen ? 16 : 8;
  for (int fg = 0; fg < foregrounds; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      int pair = pairNumber(fg, bg);
      if (pair != 0) out.push_back({pair, cursesColor(fg), cursesColor(bg)});
    }
  }
  return out;
}

CellStyle ColorScheme::style(int fg, int bg) const {
  fg &= 15;
  bg &= 7;
  CellStyle s;
  switch (depth_) {
    case Depth::kSixteen:
      s.fg = cursesColor(fg);
      s.bg = cursesColor(bg);
      s.pair = pairNumber(fg, bg);
      break;
    case Depth::kEight:
      s.fg = cursesColor(fg & 7);
      s.bg = cursesColor(bg);
      s.pair = pairNumber(fg & 7, bg);
      s.bold = fg >= 8;
      break;
    case Depth::kMono:
      // As on a monochrome adapter: a light background is reverse video.
      s.bold = fg >= 8;
      s.reverse = bg == 7 || (bg != 0 && (fg & 7) == 0);
      break;
  }
  return s;
}

}  // namespace zarn
