// Signals. A handler only notes the signal and wakes the wait through a
// pipe; the waiting loop acts on it (handleSignals).
#include <curses.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console/console.h"
#include "console/quiet_stderr.h"
#include "console/terminal/terminal_state.h"

namespace zarn {
namespace terminal {

volatile sig_atomic_t g_exit_signal = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_wake_fd = -1;

bool g_in_curses = false;
std::terminate_handler g_previous_terminate = nullptr;

// While the game owns the terminal, anything a library writes on standard
// error (a sound system's underrun warning, say) would land in the middle of
// the screen, so it goes nowhere until the terminal is handed back.
int g_saved_stderr = -1;

namespace {

void noteSignal(int signo) {
  int saved_errno = errno;
  switch (signo) {
    case SIGTSTP:
      g_suspend = 1;
      break;
    case SIGCONT:
      g_continued = 1;
      break;
    case SIGWINCH:
      g_resized = 1;
      break;
    default:
      if (g_exit_signal == 0) g_exit_signal = signo;
      break;
  }
  if (g_wake_fd >= 0) {
    char byte = 0;
    ssize_t n = write(g_wake_fd, &byte, 1);  // a full pipe is already awake
    (void)n;
  }
  errno = saved_errno;
}

// Signals a shell may hand us ignored (a background job, nohup): they stay
// ignored.
bool keepsIgnored(int signo) {
  return signo == SIGINT || signo == SIGQUIT || signo == SIGHUP || signo == SIGTSTP;
}

}  // namespace

struct sigaction handlerAction() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = noteSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;
  return sa;
}

// std::terminate does not unwind, so no destructor would restore the
// terminal.
[[noreturn]] void restoreAndTerminate() {
  if (g_in_curses) {
    g_in_curses = false;
    endwin();
  }
  restoreStderr(g_saved_stderr);
  g_saved_stderr = -1;
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace terminal

using namespace terminal;

void TerminalPlatform::State::installHandlers() {
  struct sigaction ours = handlerAction();
  for (int i = 0; i < kSignalCount; ++i) {
    int s = kSignals[i];
    if (sigaction(s, nullptr, &old_actions[i]) != 0) continue;
    if (keepsIgnored(s) && old_actions[i].sa_handler == SIG_IGN) continue;
    installed[i] = sigaction(s, &ours, nullptr) == 0;
  }
}

void TerminalPlatform::State::restoreHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (installed[i]) sigaction(kSignals[i], &old_actions[i], nullptr);
    installed[i] = false;
  }
}

void TerminalPlatform::State::hangUp() { throw ProgramExit{128 + SIGHUP}; }

void TerminalPlatform::State::handleSignals() {
  if (g_exit_signal != 0) throw ProgramExit{128 + g_exit_signal};
  if (g_suspend != 0) suspend();
  if (g_continued != 0) continued();
  if (g_resized != 0) {
    g_resized = 0;
    checkSize(false);
  }
}

}  // namespace zarn
