#include "console/palette.h"

#include <algorithm>
#include <cmath>

namespace zarn {

namespace {

// sRGB's transfer function undone: the linear light of one 8-bit channel.
double linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgb pcRgb(int pc) { return rgbOf(kPcColors[static_cast<size_t>(pc & 15)]); }

Rgb shownRgb(Contrast contrast, bool background, int pc) {
  if (contrast == Contrast::Pc) return pcRgb(background ? pc & 7 : pc & 15);
  return rgbOf(background ? kHighContrastBackgrounds[static_cast<size_t>(pc & 7)]
                          : kHighContrastForegrounds[static_cast<size_t>(pc & 15)]);
}

double relativeLuminance(Rgb c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastRatio(Rgb a, Rgb b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace zarn
