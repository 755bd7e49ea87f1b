/*
 * Builds one string of terminal output that redraws the screen from its cells. Capabilities come
 * from terminfo and pass through emit, which appends them to the string by way of g_out, while
 * glyphs and the renderer's colour codes are appended directly. The loop remembers the style last
 * sent and writes codes only where a cell's style differs.
 */
#include "console/terminal/last_screen.h"

#include <curses.h>
#include <term.h>

#include <algorithm>

namespace zarn {
namespace {

// Set only while lastScreenBytes runs, so emit and appendChar must not be called outside it.
std::string* g_out = nullptr;  // tputs takes a plain function

int appendChar(int c) {
  g_out->push_back(static_cast<char>(c));
  return c;
}

// A terminfo string capability, or nullptr when the terminal has none.
const char* capability(const char* name) {
  // tigetstr answers -1 for a name that is not a string capability and null for one the terminal
  // lacks.
  char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

void emit(const char* s) {
  if (s != nullptr) tputs(s, 1, appendChar);
}

struct Style {
  CellStyle colors;
  bool blink = false;
  bool operator==(const Style&) const = default;
};

}  // namespace

std::string lastScreenBytes(const Screen& screen, const ColorScheme& scheme,
                            const std::array<ExitGlyph, 256>& glyphs, int term_rows,
                            int term_cols) {
  std::string out;
  g_out = &out;
  const char* cup = capability("cup");
  const char* sgr0 = capability("sgr0");
  const char* setaf = capability("setaf");
  const char* setab = capability("setab");
  const char* bold = capability("bold");
  const char* blink = capability("blink");
  const char* rev = capability("rev");
  const char* smacs = capability("smacs");
  const char* rmacs = capability("rmacs");

  emit(sgr0);
  emit(capability("clear"));
  int rows = std::min(kRows, term_rows);
  int cols = std::min(kCols, term_cols);
  bool have_style = false;
  Style current;
  int current_fg = 0;  // PC colours, where the renderer sends the colours
  int current_bg = 0;
  for (int r = 1; r <= rows; ++r) {
    if (cup != nullptr) {
      // Terminfo counts rows and columns from 0. tiparm may reuse its buffer on the next call, so
      // each result is emitted before another is made.
      emit(tiparm(cup, r - 1, 0));
    } else if (r > 1) {
      out += "\r\n";
    }
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = screen.at(r, c);
      Style want{scheme.style(attrForeground(cell.attr), attrBackground(cell.attr)),
                 attrBlinks(cell.attr)};
      const int fg = attrForeground(cell.attr);
      const int bg = attrBackground(cell.attr);
      // The first cell has no earlier style to build on and takes the full path below, which sets
      // every attribute and both colours.
      if (!have_style || !(want == current)) {
        // With blink unchanged the colours can be replaced without a reset. At direct depth, going
        // from 7 on 0 to 4 on 0 sends just 38;2;170;0;0.
        if (scheme.rendererColors() && have_style && want.blink == current.blink) {
          // The colours as the renderer sent them, only those that change.
          std::string params;
          if (fg != current_fg) params = scheme.sgrColor(false, fg);
          if (bg != current_bg) {
            if (!params.empty()) params += ';';
            params += scheme.sgrColor(true, bg);
          }
          out += "\x1b[" + params + "m";
        } else {
          // Attributes can only be switched off together, so start afresh.
          emit(sgr0);
          if (want.colors.bold) emit(bold);
          if (want.blink) emit(blink);
          if (want.colors.reverse) emit(rev);
          if (scheme.rendererColors()) {
            out += "\x1b[" + scheme.sgrColor(false, fg) + ";" + scheme.sgrColor(true, bg) + "m";
          } else {
            if (want.colors.fg >= 0 && setaf != nullptr) emit(tiparm(setaf, want.colors.fg));
            if (want.colors.bg >= 0 && setab != nullptr) emit(tiparm(setab, want.colors.bg));
          }
        }
        current = want;
        current_fg = fg;
        current_bg = bg;
        have_style = true;
      }
      const ExitGlyph& g = glyphs[cell.ch];
      // Each such glyph is bracketed by itself, so the next one starts in the normal character
      // set. Without both sequences the text goes out as it is.
      if (g.alt_charset && smacs != nullptr && rmacs != nullptr) {
        emit(smacs);
        out += g.text;
        emit(rmacs);
      } else {
        out += g.text;
      }
    }
  }
  emit(sgr0);
  // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when the
  // bounds cross.
  int row = std::clamp(screen.cursorRow(), 1, std::max(1, rows));
  int col = std::clamp(screen.cursorCol(), 1, std::max(1, cols));
  if (cup != nullptr) emit(tiparm(cup, row - 1, col - 1));
  g_out = nullptr;
  return out;
}

}  // namespace zarn
