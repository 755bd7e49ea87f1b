// The colours the PC's 16 colour numbers stand for: the PC's own, and the
// high-contrast palette, in which every text colour the game draws on
// every background it draws on reads at 4.5 : 1 or more (the relative
// luminance contrast of WCAG 1.4.3), each colour keeping its hue as far as
// that allows. The terminal platform and the web page both show these.
//
// The high-contrast palette has a foreground and a background table:
// background blue, for instance, is darker than foreground blue, so that
// white text on the board's frame and blue text on black both read.
//
// cmake/web_page.cmake reads the three tables below (the hexadecimal numbers
// between the braces after kPcColors, kHighContrastForegrounds and
// kHighContrastBackgrounds) into the web page, so they stay in that form.
#pragma once

#include <array>
#include <cstdint>

namespace zarn {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const Rgb&) const = default;
};

// 0xRRGGBB.
constexpr Rgb rgbOf(std::uint32_t hex) {
  return {static_cast<int>(hex >> 16 & 0xFF), static_cast<int>(hex >> 8 & 0xFF),
          static_cast<int>(hex & 0xFF)};
}

// The standard CGA/EGA/VGA colours: brown (6) is #AA5500, light grey (7)
// #AAAAAA, white (15) #FFFFFF.
inline constexpr std::array<std::uint32_t, 16> kPcColors = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// High contrast, foregrounds 0..15. The PC's where it already reads on
// black; otherwise lighter with the same hue: blue (1) so that it reads on
// black and on the white behind the menu's choice alike, a window of
// luminance 0.175 to 0.183 that #5F5FFF sits in; red (4) on black and on
// the menu's blue; magenta, brown, dark grey and light blue on black. Light
// blue and light red lighter still, so that each stays apart from its dark
// twin (the banner's shading, the menu's shadow). Most are entries of the
// 256-colour cube, so that such a terminal shows them exactly.
inline constexpr std::array<std::uint32_t, 16> kHighContrastForegrounds = {
    0x000000, 0x5F5FFF, 0x00AA00, 0x00AAAA, 0xFF4545, 0xCC33CC, 0xC46200, 0xAAAAAA,
    0x767676, 0x8787FF, 0x55FF55, 0x55FFFF, 0xFF8787, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// High contrast, backgrounds 0..7: blue (the frame, the menu) and green (the
// boxes) darker, so that white reads on them; light grey (the name field,
// the menu's choice) white. Nothing is written on the others.
inline constexpr std::array<std::uint32_t, 8> kHighContrastBackgrounds = {
    0x000000, 0x000087, 0x008700, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xFFFFFF,
};

enum class Contrast {
  Pc,    // the PC's own colours, the default
  High,  // the high-contrast palette
};

// The PC's own colour 0..15 (taken mod 16).
Rgb pcRgb(int pc);

// What PC colour `pc` shows as in `contrast`: as a foreground (0..15, taken
// mod 16) or as a background (0..7, taken mod 8). Under Pc both are the
// PC's own colour.
Rgb shownRgb(Contrast contrast, bool background, int pc);

// WCAG's relative luminance of an sRGB colour: 0 for black, 1 for white.
double relativeLuminance(Rgb c);

// WCAG's contrast ratio of two colours, (L1 + 0.05) / (L2 + 0.05) with the
// lighter one on top: 1 to 21.
double contrastRatio(Rgb a, Rgb b);

}  // namespace zarn
