// Job control: Ctrl-Z hands the terminal back and stops for real; on the way
// back the screen is drawn again and the time spent stopped does not count.
#include <curses.h>
#include <signal.h>

#include <chrono>
#include <cstring>

#include "console/terminal/terminal_state.h"

namespace zarn {

using namespace terminal;

void TerminalPlatform::State::suspend() {
  g_suspend = 0;
  Clock::time_point start = Clock::now();
  endwin();
  // Stop for real: the default action, then our handler again on the way
  // back.
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, nullptr);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  struct sigaction ours = handlerAction();
  sigaction(SIGTSTP, &ours, nullptr);
  stopped += std::chrono::duration<double>(Clock::now() - start).count();
  g_continued = 0;
  checkSize(true);  // the next update re-enters curses and draws it all
}

void TerminalPlatform::State::continued() {
  // Continued after a stop we did not ask for (SIGSTOP): the terminal may
  // have been used meanwhile.
  g_continued = 0;
  reset_prog_mode();
  checkSize(true);
}

}  // namespace zarn
