// Job control: Ctrl-Z hands the terminal back and stops for real; on the way
// back every terminal mode is restored, the screen is drawn again and the
// time spent stopped does not count.
#include <curses.h>
#include <signal.h>

#include "console/terminal/terminal_state.h"

namespace zarn {

using namespace terminal;

void TerminalPlatform::State::suspend() {
  g_suspend = 0;
  holdClock(true);
  cursesTakesOver();  // so endwin() leaves the cursor on the bottom row
  endwin();
  // Stop for real: the default action, then our handler again on the way
  // back.
  raiseByDefault(SIGTSTP);
  struct sigaction ours = handlerAction();
  sigaction(SIGTSTP, &ours, nullptr);
  g_continued = 0;
  // endwin() took the keypad out of its mode; every mode is back before
  // the next key is read.
  enterModes();
  // The next update re-enters curses and draws it all; the clock goes on
  // once the window is large enough.
  checkSize(true);
}

void TerminalPlatform::State::continued() {
  // Continued after a stop we did not ask for (SIGSTOP): the terminal may
  // have been used meanwhile.
  g_continued = 0;
  enterModes();
  checkSize(true);
}

void TerminalPlatform::State::enterModes() {
  reset_prog_mode();
  // The keypad in application mode sends its own codes, which the decoder
  // reads as digits whatever NumLock says. curses only sets the mode here:
  // it never reads a key.
  keypad(stdscr, TRUE);
  curs_set(0);
}

}  // namespace zarn
