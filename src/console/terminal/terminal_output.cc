// Output: the glyph of every byte, cells into curses, the size check and
// its notice, blinking, and bringing the terminal up to date.
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "console/cp437.h"
#include "console/terminal/terminal_glyphs.h"
#include "console/terminal/terminal_state.h"

namespace zarn {
namespace terminal {
namespace {

// The PC shows blinking cells for about a quarter second, then hides them
// for as long.
constexpr double kBlinkHalfPeriod = 0.25;

bool blinkVisible(double t) {
  return static_cast<long long>(std::floor(t / kBlinkHalfPeriod)) % 2 == 0;
}

double nextBlinkToggle(double t) {
  return (std::floor(t / kBlinkHalfPeriod) + 1) * kBlinkHalfPeriod;
}

}  // namespace

void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;  // the terminal is gone
    }
  }
}

}  // namespace terminal

using namespace terminal;

void TerminalPlatform::State::prepareGlyphs() {
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // A glyph the font lacks gets its nearest stand-in that it has.
  const FontHas font = terminalFont(STDOUT_FILENO, std::getenv("TERM"));
  for (int b = 0; b < 256; ++b) {
    char32_t u = glyphInFont(static_cast<unsigned char>(b), font);
    Glyph& g = glyphs[b];
    ExitGlyph& e = exit_glyphs[b];
    if (utf8) {
      g = {static_cast<wchar_t>(u), A_NORMAL};
      e.text.clear();
      appendUtf8(e.text, u);
      continue;
    }
    // A locale of another character set may still hold the glyph (Latin-1
    // has the accented letters).
    char mb[MB_LEN_MAX];
    std::mbstate_t state{};
    size_t n = std::wcrtomb(mb, static_cast<wchar_t>(u), &state);
    if (n != static_cast<size_t>(-1) && wcwidth(static_cast<wchar_t>(u)) == 1) {
      g = {static_cast<wchar_t>(u), A_NORMAL};
      e.text.assign(mb, n);
      continue;
    }
    NarrowGlyph narrow = narrowGlyph(static_cast<unsigned char>(b));
    if (narrow.acs != 0) {
      // curses knows whether the terminal has the line-drawing set and
      // falls back to ASCII on its own where it has not.
      wchar_t wch[CCHARW_MAX + 1] = {};
      attr_t attrs = A_NORMAL;
      short pair = 0;
      getcchar(NCURSES_WACS(narrow.acs), wch, &attrs, &pair, nullptr);
      chtype acs = NCURSES_ACS(narrow.acs);
      if (wch[0] != 0 && (acs & A_CHARTEXT) != 0) {
        g = {wch[0], attrs & A_ALTCHARSET};
        e.text.assign(1, static_cast<char>(acs & A_CHARTEXT));
        e.alt_charset = (acs & A_ALTCHARSET) != 0;
        continue;
      }
    }
    g = {static_cast<wchar_t>(narrow.ascii), A_NORMAL};
    e.text.assign(1, narrow.ascii);
  }
}

void TerminalPlatform::State::drawCell(int index) {
  const Cell& cell = shown.cells()[index];
  unsigned char ch = attrBlinks(cell.attr) && !blink_visible ? ' ' : cell.ch;
  CellStyle style = scheme->style(attrForeground(cell.attr), attrBackground(cell.attr));
  const Glyph& g = glyphs[ch];
  attr_t attrs = g.attrs;
  if (style.bold) attrs |= A_BOLD;
  if (style.reverse) attrs |= A_REVERSE;
  wchar_t wch[2] = {g.wc, 0};
  cchar_t cc;
  // Where the renderer sends the colours, curses keeps the glyphs alone.
  const short pair = scheme->rendererColors() ? 0 : static_cast<short>(style.pair);
  setcchar(&cc, wch, attrs, pair, nullptr);
  // The bottom right cell reports an error (the cursor cannot move on) but
  // is drawn.
  mvadd_wch(index / kCols, index % kCols, &cc);
}

void TerminalPlatform::State::drawAll() {
  for (int i = 0; i < kRows * kCols; ++i) drawCell(i);
}

// Centred in whatever window there is; short lines, so that a narrow one
// still shows most of it.
void TerminalPlatform::State::drawNotice() {
  const std::string lines[] = {
      "Please enlarge the window",
      "to 80 x 25 characters",
      "(now " + std::to_string(COLS) + " x " + std::to_string(LINES) + ").",
      "",
      "Drag its corner, maximize it,",
      "or make the font smaller.",
      "The game waits meanwhile.",
  };
  const int count = static_cast<int>(sizeof lines / sizeof lines[0]);
  attrset(A_NORMAL);
  const int top = std::max(0, (LINES - count) / 2);
  for (int i = 0; i < count && top + i < LINES; ++i) {
    const int width = static_cast<int>(lines[i].size());
    const int left = std::max(0, (COLS - width) / 2);
    mvaddnstr(top + i, left, lines[i].c_str(), COLS - left);
  }
}

void TerminalPlatform::State::repaint() {
  erase();
  if (fits) {
    drawAll();
  } else {
    drawNotice();
  }
  clearok(curscr, TRUE);  // every cell goes out again
  full_repaint = true;
  dirty = true;
}

void TerminalPlatform::State::checkSize(bool repaint_anyway) {
  struct winsize ws;
  bool changed = false;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    const int rows = std::min<int>(ws.ws_row, kMostRows);
    const int cols = std::min<int>(ws.ws_col, kMostCols);
    if (size_lost || rows != LINES || cols != COLS) {
      // This queues a KEY_RESIZE of its own, which finds the size unchanged.
      // Should curses fail to make room, its buffers may be half resized:
      // nothing is drawn then until a later resize succeeds.
      size_lost = resizeterm(rows, cols) != OK;
      changed = true;
    }
  }
  fits = !size_lost && LINES >= kRows && COLS >= kCols;
  holdClock(!fits);  // the game's time stands while it cannot be seen
  if (size_lost) return;
  if (changed || repaint_anyway) repaint();
}

void TerminalPlatform::State::flush() {
  if (!dirty || size_lost) return;
  // curses' own update resets the attributes after every one, and redraws
  // nothing it need not; it is kept for the size notice and whole repaints
  // (start, resize, return from a stop), where it also re-enters its mode,
  // and draws them itself unless the renderer sends the colours. In
  // between, only the changed cells go out, from here.
  wnoutrefresh(stdscr);  // stdscr counts as shown, so reading a key draws nothing
  const bool whole = full_repaint || isendwin();
  if (!fits || !canRenderDirectly() || (whole && !scheme->rendererColors())) {
    cursesTakesOver();
    doupdate();
    full_repaint = false;
    renderedByCurses();
  } else if (whole) {
    repaintDirectly();
  } else {
    render();
  }
  dirty = false;
}

void TerminalPlatform::State::updateBlink(double t) {
  bool visible = blinkVisible(t);
  if (visible == blink_visible) return;
  blink_visible = visible;
  if (!has_blink || !fits) return;
  for (int i = 0; i < kRows * kCols; ++i) {
    if (attrBlinks(shown.cells()[i].attr)) drawCell(i);
  }
  dirty = true;
}

double TerminalPlatform::State::nextBlinkChange(double t) const {
  if (!has_blink || !fits) return std::numeric_limits<double>::infinity();
  return nextBlinkToggle(t);
}

}  // namespace zarn
