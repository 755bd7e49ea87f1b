// How the PC's 16 foreground and 8 background colours become curses colour
// pairs on whatever the terminal offers. Pure: the terminal platform asks
// curses for its colour and pair counts and hands them in.
#pragma once

#include <vector>

namespace zarn {

// The curses (ANSI) colour number of PC colour 0..15. PC 1 is blue where
// curses 1 is red: 0, 4, 2, 6, 1, 5, 3, 7, then the same plus 8 for 8..15.
// The mapping is its own inverse, so it also turns a curses colour 0..15
// back into the PC's.
int cursesColor(int pc);

// How one cell is drawn: curses colours (-1 on a terminal without colours),
// the colour pair that holds them, and the attributes to add.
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

class ColorScheme {
 public:
  enum class Depth {
    kMono,     // no colours: bright as bold, light backgrounds reversed
    kEight,    // 8 colours: bright foregrounds as bold
    kSixteen,  // 16 colours or more: every PC colour is its own colour
  };

  // The richest depth that `colors` and `pairs` (COLORS, COLOR_PAIRS) allow.
  // Pair 0 always stands for light grey on black, so the caller sets it
  // with assume_default_colors(7, 0); the others come from pairs().
  static ColorScheme forTerminal(bool has_colors, int colors, int pairs);

  Depth depth() const { return depth_; }

  // The pairs to initialise once, pair 0 excluded. Every pair number is
  // below the `pairs` given to forTerminal.
  std::vector<PairColors> pairs() const;

  // The style of PC foreground 0..15 on background 0..7 (others are taken
  // mod 16 and mod 8).
  CellStyle style(int fg, int bg) const;

 private:
  explicit ColorScheme(Depth depth) : depth_(depth) {}
  Depth depth_;
};

}  // namespace zarn
