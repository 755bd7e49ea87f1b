// How the PC's 16 foreground and 8 background colours reach whatever the
// terminal offers: its exact RGB where the terminal has direct colour, the
// nearest entries of the fixed 256-colour cube next, the 16 (or 8) ANSI
// colours last. Pure: the terminal platform gathers what the terminal and
// the environment say and hands it in.
#pragma once

#include <string>
#include <vector>

#include "console/palette.h"

namespace zarn {

// The curses (ANSI) colour number of PC colour 0..15. PC 1 is blue where
// curses 1 is red: 0, 4, 2, 6, 1, 5, 3, 7, then the same plus 8 for 8..15.
// The mapping is its own inverse, so it also turns a curses colour 0..15
// back into the PC's.
int cursesColor(int pc);

// The colour of entry 16..255 of the 256-colour palette: the 6 x 6 x 6 cube
// (16..231) and the grey ramp (232..255), which every such terminal fixes
// alike and themes leave alone (unlike entries 0..15).
Rgb paletteRgb(int index);

// The entry 16..255 nearest to PC colour 0..15 (taken mod 16), by distance
// in RGB; worked out once.
int nearestPaletteIndex(int pc);

// The same for the colour PC colour `pc` shows as in `contrast`, as a
// foreground (0..15) or a background (0..7, taken mod 8); under Pc it is
// nearestPaletteIndex(pc) either way.
int nearestPaletteIndex(Contrast contrast, bool background, int pc);

// The PC colour 0..15 (that is, the ANSI colour cursesColor() gives for it)
// nearest in RGB to what `pc` shows as in `contrast`: `pc` itself under Pc.
// A high-contrast background may come out as a bright colour (8..15).
int nearestPcColor(Contrast contrast, bool background, int pc);

// How one cell is drawn: colours in the depth's own numbers (ANSI colours at
// 8 and 16 colours, palette entries in the cube; -1 in direct colour and
// without colours), the pair that stands for the combination, and the
// attributes to add.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  int pair = 0;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// One colour pair to set up at start: curses colours of foreground and
// background.
struct PairColors {
  int pair = 0;
  int fg = 0;
  int bg = 0;
};

// What the terminal and the environment say about colours.
struct ColorFacts {
  std::string term;           // TERM
  std::string colorterm;      // COLORTERM: "truecolor" and "24bit" promise direct colour
  std::string requested;      // ZARN_COLORS: "direct", "256" or "16"; anything else chooses itself
  bool tmux = false;          // inside tmux (TMUX is set), which passes direct colour on
  bool screen = false;        // inside GNU screen (STY is set), which drops it
  bool terminfo_rgb = false;  // terminfo's RGB or Tc
  bool has_colors = false;    // what curses found: colours at all, COLORS, COLOR_PAIRS
  int colors = 0;
  int pairs = 0;
  // The palette the player asked for (--contrast high): not a fact of the
  // terminal, but it travels with them into choose().
  Contrast contrast = Contrast::Pc;
  // Whether the terminal platform's renderer places cells itself; if not,
  // curses draws everything and only terminfo's own colours can be used.
  bool renderer = true;
};

class ColorScheme {
 public:
  enum class Depth {
    Mono,     // no colours: bright as bold, light backgrounds reversed
    Eight,    // 8 colours: bright foregrounds as bold
    Sixteen,  // the 16 ANSI colours
    Cube,     // the nearest entries of the 256-colour cube and grey ramp
    Direct,   // the PC's exact RGB
  };

  // The richest depth that `colors` and `pairs` (COLORS, COLOR_PAIRS) allow
  // through curses' pairs, at most 16 colours, in the PC's palette (or
  // `contrast`'s). Pair 0 always stands for
  // light grey on black, so the caller sets it with assume_default_colors
  // (see defaultColors()); the others come from pairs().
  static ColorScheme forTerminal(bool has_colors, int colors, int pairs,
                                 Contrast contrast = Contrast::Pc);

  // The depth for this terminal: ZARN_COLORS where it names one; otherwise
  // direct colour where COLORTERM or terminfo promises it (not inside GNU
  // screen, unless terminfo says so), the cube where the terminal has 256
  // colours, else forTerminal(). The Linux console keeps forTerminal(): its
  // own palette is the PC's. Where the renderer cannot place cells, only
  // what curses can draw. The colours are those of facts.contrast: in
  // direct colour exactly, in the cube and the ANSI colours the nearest
  // entries (at 8 colours and without colours the high-contrast palette
  // changes nothing but the backgrounds' nearest entries).
  static ColorScheme choose(const ColorFacts& facts);

  Depth depth() const { return depth_; }
  Contrast contrast() const { return contrast_; }

  // True when the renderer sends the colours as SGR codes of its own
  // (sgrColor()) and curses is told none: at 16 colours and more where the
  // renderer places cells. False: the colours go through curses' pairs.
  bool rendererColors() const { return renderer_colors_; }

  // The pairs to initialise once, pair 0 excluded; none when the renderer
  // sends the colours. Every pair number is below the `pairs` given.
  std::vector<PairColors> pairs() const;
  // What pair 0 holds: light grey on black in the depth's numbers.
  PairColors defaultColors() const;

  // The style of PC foreground 0..15 on background 0..7 (others are taken
  // mod 16 and mod 8). Different combinations that look different have
  // different pairs. In the ANSI colours a high-contrast background may be
  // a bright one (8..15).
  CellStyle style(int fg, int bg) const;

  // The SGR parameters that set PC colour `pc` as the foreground (or the
  // background) when rendererColors(): "38;2;170;85;0" and "48;2;0;0;0" in
  // direct colour, "38;5;130" in the cube, "33" and "40" at 16 colours; in
  // high contrast those of the colour `pc` shows as there ("107" for the
  // white behind a name).
  std::string sgrColor(bool background, int pc) const;

 private:
  ColorScheme(Depth depth, bool renderer_colors, Contrast contrast)
      : depth_(depth), renderer_colors_(renderer_colors), contrast_(contrast) {}
  Depth depth_;
  bool renderer_colors_;
  Contrast contrast_;
};

}  // namespace zarn
