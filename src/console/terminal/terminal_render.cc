// The direct renderer: between curses' whole repaints, the cells that
// changed go out from here, with only the cursor and attribute changes they
// need. (curses' own update ends every one by resetting the attributes and
// colours, which costs more than most updates themselves.) Where the
// terminal shows 16 colours or more, the renderer also sends the colours
// itself, as SGR codes curses could not send (direct colour, the cube), and
// draws the whole repaints too; curses then only ever writes blank screens,
// the size notice and its resets.
#include <curses.h>
#include <unistd.h>

#include <string>

#include "console/terminal/terminal_state.h"

// Last: its capability macros (lines, tone, ...) would clash with names above.
#include <term.h>

namespace zarn {

using namespace terminal;

namespace {

std::string* g_render_out = nullptr;  // tputs and vid_puts take a plain function

int appendRendered(int c) {
  g_render_out->push_back(static_cast<char>(c));
  return c;
}

void emitCapability(const char* s) {
  if (s != nullptr && s != reinterpret_cast<char*>(-1)) tputs(s, 1, appendRendered);
}

// The colours of a blank screen: the PC's light grey on black.
constexpr int kClearFg = 7;
constexpr int kClearBg = 0;

}  // namespace

bool TerminalPlatform::State::canRenderDirectly() const {
  // Writing the bottom right cell must not scroll, and cells are placed by
  // address.
  return cursor_address != nullptr && (!auto_right_margin || eat_newline_glitch);
}

void TerminalPlatform::State::render() { render(std::string()); }

void TerminalPlatform::State::render(std::string out) {
  g_render_out = &out;
  const bool own_colors = scheme->rendererColors();
  for (int i = 0; i < kRows * kCols; ++i) {
    const OnTerminal want = wanted(i);
    if (on_terminal[i] && *on_terminal[i] == want) continue;
    const unsigned char ch = want.ch;
    const int row = i / kCols;
    const int col = i % kCols;
    if (row != cursor_row || col != cursor_col) {
      if (row == cursor_row && cursor_col >= 0 && col > cursor_col &&
          parm_right_cursor != nullptr) {
        emitCapability(tiparm(parm_right_cursor, col - cursor_col));
      } else {
        emitCapability(tiparm(cursor_address, row, col));
      }
    }
    const ExitGlyph& g = exit_glyphs[ch];
    if (own_colors) {
      const Cell& cell = shown.cells()[i];
      setLineDrawing(g.alt_charset);
      setColors(out, attrForeground(cell.attr), attrBackground(cell.attr));
    } else {
      // With the pair among the attributes too, as curses keeps them.
      attr_t attrs = (want.bold ? A_BOLD : 0) | (want.reverse ? A_REVERSE : 0) |
                     (g.alt_charset ? A_ALTCHARSET : 0) | COLOR_PAIR(want.pair);
      // curses tracks the attributes it believes the terminal has, so only
      // the change goes out, and endwin() and its own updates start right.
      vid_puts(attrs, static_cast<short>(want.pair), nullptr, appendRendered);
    }
    out += g.text;
    on_terminal[i] = want;
    cursor_row = row;
    cursor_col = col + 1 < kCols ? col + 1 : -1;  // past the last column: unknown
    if (cursor_col < 0) cursor_row = -1;
  }
  g_render_out = nullptr;
  writeAll(STDOUT_FILENO, out);
  rendered_since_curses = true;
  // What curses believes the terminal shows is what it has now: a repaint
  // that cannot clear the screen at once compares against it.
  overwrite(newscr, curscr);
}

void TerminalPlatform::State::setLineDrawing(bool on) {
  if (on == acs_on) return;
  emitCapability(on ? enter_alt_charset_mode : exit_alt_charset_mode);
  acs_on = on;
}

void TerminalPlatform::State::leaveLineDrawing() {
  if (!acs_on) return;
  std::string out;
  g_render_out = &out;
  setLineDrawing(false);
  g_render_out = nullptr;
  writeAll(STDOUT_FILENO, out);
}

void TerminalPlatform::State::setColors(std::string& out, int fg, int bg) {
  fg &= 15;
  bg &= 7;
  std::string params;
  if (sgr_fg != fg) params = scheme->sgrColor(false, fg);
  if (sgr_bg != bg) {
    if (!params.empty()) params += ';';
    params += scheme->sgrColor(true, bg);
  }
  sgr_fg = fg;
  sgr_bg = bg;
  if (!params.empty()) out += "\x1b[" + params + "m";
}

void TerminalPlatform::State::repaintDirectly() {
  cursesTakesOver();
  // curses re-enters its modes (after a stop it must) and clears the
  // screen; with stdscr blank for the moment, it draws nothing else.
  erase();
  wnoutrefresh(stdscr);
  doupdate();
  drawAll();
  wnoutrefresh(stdscr);
  full_repaint = false;
  // Black from edge to edge in the renderer's own colours where clearing
  // paints the background; elsewhere every cell is written.
  std::string out;
  g_render_out = &out;
  setColors(out, kClearFg, kClearBg);
  const bool cleared = back_color_erase && clear_screen != nullptr;
  if (cleared) emitCapability(clear_screen);
  g_render_out = nullptr;
  const int blank_pair = scheme->style(kClearFg, kClearBg).pair;
  for (auto& cell : on_terminal) {
    if (cleared) {
      cell = OnTerminal{' ', blank_pair, false, false};
    } else {
      cell.reset();
    }
  }
  cursor_row = cleared ? 0 : -1;  // a clear leaves the cursor at the top left
  cursor_col = cleared ? 0 : -1;
  render(std::move(out));
}

void TerminalPlatform::State::cursesTakesOver() {
  if (!rendered_since_curses) return;
  rendered_since_curses = false;
  // curses moves relative to where it believes the cursor is, and it has
  // not seen the renderer's moves: put the cursor at the top left, then let
  // curses move it one step (mvcur notes where it leaves the cursor).
  std::string out;
  g_render_out = &out;
  emitCapability(tiparm(cursor_address, 0, 0));
  if (scheme->rendererColors()) {
    // curses was told of no colours: it believes the normal character set
    // and pair 0 are set, so what it writes (a blank screen, the size
    // notice, the reset at the end) comes out right. Pair 0 is light grey
    // on black.
    setLineDrawing(false);
    setColors(out, kClearFg, kClearBg);
  }
  g_render_out = nullptr;
  writeAll(STDOUT_FILENO, out);
  mvcur(0, 0, 0, 1);
  // Whatever curses writes next may set its own colours.
  sgr_fg.reset();
  sgr_bg.reset();
}

TerminalPlatform::State::OnTerminal TerminalPlatform::State::wanted(int index) const {
  const Cell& cell = shown.cells()[index];
  const CellStyle style = scheme->style(attrForeground(cell.attr), attrBackground(cell.attr));
  const unsigned char ch = attrBlinks(cell.attr) && !blink_visible ? ' ' : cell.ch;
  return OnTerminal{ch, style.pair, style.bold, style.reverse};
}

void TerminalPlatform::State::renderedByCurses() {
  cursor_row = -1;
  cursor_col = -1;
  for (int i = 0; i < kRows * kCols; ++i) {
    if (fits) {
      on_terminal[i] = wanted(i);
    } else {
      on_terminal[i].reset();
    }
  }
}

}  // namespace zarn
