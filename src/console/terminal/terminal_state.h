// The terminal platform's inner state, shared by its files and by nothing
// else: terminal_platform.cc (opening, closing, the Platform operations,
// the game's clock), terminal_output.cc (glyphs, cells, size, blink,
// flushing), terminal_render.cc (writing changed cells to the terminal
// directly), terminal_input.cc (reading keys, blocking until input or a
// deadline), terminal_signals.cc (the handlers and what the waiting loop
// does about them), terminal_job_control.cc (Ctrl-Z and continuing) and
// terminal_term.cc (the terminal TERM names, before curses starts).
#pragma once

#include <curses.h>
#include <signal.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/audio/audio.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/terminal/last_screen.h"
#include "console/terminal/terminal_colors.h"
#include "console/terminal/terminal_keys.h"
#include "console/terminal/terminal_platform.h"

namespace zarn {
namespace terminal {

using Clock = std::chrono::steady_clock;

// The largest window the game draws in, far more than the 80 x 25 it uses:
// a larger one is taken for this size, its cells beyond left blank, so that
// curses' buffers, which grow with the window, stay within a few megabytes
// (a window of 65535 x 65535 would ask for gigabytes).
inline constexpr int kMostRows = 256;
inline constexpr int kMostCols = 512;

// What the platform does about a signal; see terminal_signals.cc. The
// roles are worked out from the signal's number for every signal the system
// has (1 to NSIG - 1, the real-time ones included), so a signal no list
// names still gets its right one.
enum class SignalRole {
  LeftAlone,   // cannot be caught, or its default action does not end the program
  Ends,        // ends the program in an orderly way, from the waiting loop
  JobControl,  // SIGTSTP, SIGCONT: stop and continue
  Resize,      // SIGWINCH
  Fault,       // a fault or abort, which cannot wait for the loop
  Ignored,     // SIGXFSZ: a write past `ulimit -f` then fails with EFBIG instead
};
SignalRole roleOf(int signo);

// Set by the signal handler, acted on by the waiting loop.
extern volatile sig_atomic_t g_exit_signal;
extern volatile sig_atomic_t g_suspend;
extern volatile sig_atomic_t g_continued;
extern volatile sig_atomic_t g_resized;
extern volatile sig_atomic_t g_wake_fd;

// True while curses owns the terminal; the terminate handler looks at it.
extern bool g_in_curses;
extern std::terminate_handler g_previous_terminate;
// Where standard error pointed before the game silenced it, or -1.
extern int g_saved_stderr;

// The handler our signals get (it only notes them and wakes the wait).
struct sigaction handlerAction();
// Remembers, while curses owns the terminal, what a fault handler must send
// and set to hand the terminal back: the terminal's modes from before curses
// and the sequences that leave its screen. Called once curses has started.
void prepareEmergencyRestore(const struct termios& shell_modes);
// Sends `signo` to this process with its default action and unblocked (a
// stop, or the end of the program); our handler, if any, is not restored.
void raiseByDefault(int signo);
// Restores the terminal when an exception escapes main, then terminates.
[[noreturn]] void restoreAndTerminate();

// Why the terminal named by TERM cannot show the game (unknown, or unable
// to put the cursor anywhere), or "" when it can.
std::string unusableTerminal();
// Why curses could not start: no file descriptor left, or the terminal
// TERM names (or that TERM is not set).
std::string cannotStartCurses();

// What the environment and the terminfo entry curses loaded say about
// colours (the caller adds what curses found and whether the renderer
// places cells).
ColorFacts colorFacts();

// Writes all of `bytes`, waiting out a full terminal; gives up when it is
// gone.
void writeAll(int fd, const std::string& bytes);

}  // namespace terminal

struct TerminalPlatform::State {
  SCREEN* term = nullptr;
  std::unique_ptr<Audio> audio;
  std::optional<ColorScheme> scheme;

  struct Glyph {
    wchar_t wc = L' ';
    attr_t attrs = A_NORMAL;
  };
  std::array<Glyph, 256> glyphs;
  std::array<ExitGlyph, 256> exit_glyphs;

  Screen shown;  // the last presented screen
  bool has_blink = false;
  bool blink_visible = true;
  bool fits = true;          // the terminal holds 80 x 25
  bool size_lost = false;    // curses could not take the window's size: nothing is drawn
  bool dirty = true;         // curses holds changes the terminal has not had
  bool full_repaint = true;  // the next update redraws everything through curses

  // What each cell shows on the terminal, as far as the direct renderer
  // knows (nothing after a repaint by curses that it has not seen).
  struct OnTerminal {
    unsigned char ch = ' ';
    int pair = 0;
    bool bold = false;
    bool reverse = false;
    bool operator==(const OnTerminal&) const = default;
  };
  std::array<std::optional<OnTerminal>, kRows * kCols> on_terminal;
  int cursor_row = -1;  // where the renderer left the cursor, or -1
  int cursor_col = -1;
  bool rendered_since_curses = false;
  // The PC colours the renderer left set, where it sends the colours itself
  // (scheme->rendererColors()); unknown once curses has written. And
  // whether it left the line-drawing set on (curses, which is not told,
  // only ever writes with it off).
  std::optional<int> sgr_fg;
  std::optional<int> sgr_bg;
  bool acs_on = false;

  int wake_read = -1;
  int wake_write = -1;
  // By signal number: whether our handler is in (the action it replaced
  // is kept where the fault handler can reach it).
  std::array<bool, NSIG> installed{};

  // terminal_platform.cc: the parts of opening. The wake pipe, through
  // which a signal handler ends the wait; curses started on the terminal
  // in the modes the game needs (false with the reason in *error when it
  // cannot start); and the colour scheme chosen and set up.
  bool openWakePipe(std::string* error);
  void closeWakePipe();
  bool startCurses(std::string* error);
  void setUpColors(Contrast contrast);

  // terminal_platform.cc. The game's time stands still while the process is
  // stopped (Ctrl-Z) and while the window is too small to show the game: the
  // countdown, the title's prompt and the tones all wait.
  terminal::Clock::time_point epoch = terminal::Clock::now();
  double held = 0;  // seconds the game's time stood still
  std::optional<terminal::Clock::time_point> held_since;
  void holdClock(bool hold);
  double gameTime() const;

  KeyDecoder decoder;
  // When the bytes the decoder holds stand as they are, if no more come.
  terminal::Clock::time_point decoder_due;
  // Until when a look between two operations leaves the terminal unread
  // (see waitInput).
  double next_look = 0;

  // terminal_signals.cc
  void installHandlers();
  void restoreHandlers();
  void handleSignals();
  [[noreturn]] void hangUp();

  // terminal_job_control.cc
  void suspend();
  void continued();
  // Puts the terminal in every mode the game needs (no echo, keys one at a
  // time, the keypad sending its own codes), at the start and after the
  // terminal was given away.
  void enterModes();

  // terminal_output.cc
  void prepareGlyphs();
  void drawCell(int index);
  void drawAll();
  void drawNotice();
  void repaint();
  void checkSize(bool repaint_anyway);
  void flush();
  void updateBlink(double t);
  // The next time the blinking cells change, or infinity when none blink.
  double nextBlinkChange(double t) const;

  // terminal_render.cc
  bool canRenderDirectly() const;
  void render();                 // writes the cells that changed since the last update
  void render(std::string out);  // the same after `out`, in one write
  // Where the renderer sends the colours: the SGR codes that change the
  // colours to PC `fg` on `bg`, appended to `out`, and the line-drawing set
  // switched on or off (to the renderer's output).
  void setColors(std::string& out, int fg, int bg);
  void setLineDrawing(bool on);
  // Before endwin(): the line-drawing set the renderer left on, off.
  void leaveLineDrawing();
  // A whole repaint where the renderer sends the colours: curses re-enters
  // its modes on a blank screen, the renderer draws every cell.
  void repaintDirectly();
  void renderedByCurses();  // after curses has drawn it all itself
  void cursesTakesOver();   // before curses writes to the terminal again
  OnTerminal wanted(int index) const;

  // terminal_input.cc
  void prepareDecoder();  // for the locale's character set
  void readKeys(std::vector<Key>& keys);
  void block(double wake, double t);
  void drainWakePipe();
};

}  // namespace zarn
