// Signals. A handler only notes the signal and wakes the wait through a
// pipe; the waiting loop acts on it (handleSignals). Only a fault, and an
// orderly end that has not come by its deadline, are acted on in the
// handler itself: the program cannot wait for the loop then.
#include <curses.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

void armRestoreDeadline();
bool endsAtDeadline(int signo, const siginfo_t* info);

void noteSignal(int signo, siginfo_t* info, void* /*context*/) {
  int saved_errno = errno;
  if (endsAtDeadline(signo, info)) return;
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
      if (g_exit_signal == 0) {
        g_exit_signal = signo;
        armRestoreDeadline();
      }
      break;
  }
  if (g_wake_fd >= 0) {
    char byte = 0;
    ssize_t n = write(g_wake_fd, &byte, 1);  // a full pipe is already awake
    (void)n;
  }
  errno = saved_errno;
}

// Signals a shell or a parent may hand us ignored (a background job, nohup,
// a parent that ignores SIGPIPE) stay ignored: they would not have ended the
// program. Only SIGTERM always ends it.
bool keepsIgnored(int signo) { return signo != SIGTERM && signo != SIGCONT && signo != SIGWINCH; }

bool isFault(int signo) {
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    if (s == signo) return true;
  }
  return false;
}

// Every signal's action before ours, by number; the fault handler puts its
// own signal's back.
struct sigaction g_old_actions[NSIG];

// --- Faults ----------------------------------------------------------------------
// What the fault handler sends and sets; written before the handler is
// installed and only read by it.

char g_restore_bytes[512];
size_t g_restore_length = 0;
struct termios g_shell_modes;
volatile sig_atomic_t g_restore_ready = 0;

void appendCapability(const char* name, size_t& length) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  size_t n = std::strlen(value);
  if (length + n > sizeof g_restore_bytes) return;
  std::memcpy(g_restore_bytes + length, value, n);
  length += n;
}

void restoreWithoutWaiting();

void noteFault(int signo, siginfo_t* info, void* /*context*/) {
  int saved_errno = errno;
  restoreWithoutWaiting();
  if (signo > 0 && signo < NSIG) sigaction(signo, &g_old_actions[signo], nullptr);
  errno = saved_errno;
  // A fault the processor raised happens again when the handler returns, now
  // under the old action (a sanitizer's report, a core dump); one that was
  // sent must be sent again.
  if (info == nullptr || info->si_code <= 0) raise(signo);
}

// Hands the terminal back as far as it can without waiting: its modes,
// which need no output, and the sequences that leave curses' screen if the
// terminal has room for them now.
void restoreWithoutWaiting() {
  if (g_restore_ready == 0) return;
  g_restore_ready = 0;
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  ssize_t n = write(STDOUT_FILENO, g_restore_bytes, g_restore_length);
  (void)n;
  // The flags belong to the terminal's open file, which the shell shares.
  if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
  tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
}

// --- The deadline on an orderly end ------------------------------------------
// A terminating signal is acted on by the waiting loop, which unwinds and
// hands the terminal back. But with nobody reading the terminal the program
// may sit in a write for ever, curses' own included (it retries on EINTR).
// So the first such signal also arms a timer: when it fires, the program is
// still there, and its handler restores what it can and ends the program by
// the signal at once.

constexpr long kRestoreDeadlineNs = 500'000'000;

timer_t g_deadline_timer;
volatile sig_atomic_t g_deadline_ready = 0;
// The timer's signal, and whether the program was started with it ignored
// (then only the timer's own firing counts).
int g_deadline_signal = 0;
bool g_deadline_signal_ignored = false;

void armRestoreDeadline() {
  if (g_deadline_ready == 0) return;
  struct itimerspec once = {};
  once.it_value.tv_nsec = kRestoreDeadlineNs;
  timer_settime(g_deadline_timer, 0, &once, nullptr);
}

bool endsAtDeadline(int signo, const siginfo_t* info) {
  if (signo != g_deadline_signal || g_deadline_signal == 0) return false;
  if (info != nullptr && info->si_code == SI_TIMER) {
    if (g_deadline_ready == 0 || g_exit_signal == 0) return true;
    restoreWithoutWaiting();
    raiseByDefault(g_exit_signal);
    return true;
  }
  return g_deadline_signal_ignored;  // from outside: as the program was started
}

}  // namespace

void prepareEmergencyRestore(const struct termios& shell_modes) {
  size_t length = 0;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) appendCapability(name, length);
  g_restore_length = length;
  g_shell_modes = shell_modes;
  g_restore_ready = 1;
}

SignalRole roleOf(int signo) {
  switch (signo) {
    case SIGTSTP:
    case SIGCONT:
      return SignalRole::JobControl;
    case SIGWINCH:
      return SignalRole::Resize;  // A file size limit: the table's save fails with EFBIG, and the
                                  // error
    // screen says 61 with the table as it was, rather than the program
    // dying half way. Sent from outside, it does nothing.
    case SIGXFSZ:
      return SignalRole::Ignored;
    // Never caught, or by default a stop or nothing: the program goes on.
    case SIGKILL:
    case SIGSTOP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCHLD:
    case SIGURG:
      return SignalRole::LeftAlone;
    default:
      break;
  }
  if (signo <= 0 || signo >= NSIG) return SignalRole::LeftAlone;
  if (isFault(signo)) return SignalRole::Fault;
  // The C library keeps the numbers between SIGSYS and SIGRTMIN (32 and 33
  // with glibc) for its own threads and will not let a program catch them.
  // They can be sent from outside all the same (kill -32), and then end the
  // program by their default action at once, with no chance to hand the
  // terminal back: its modes stay as the game set them, as after SIGKILL.
  if (signo > SIGSYS && signo < SIGRTMIN) return SignalRole::LeftAlone;
  // Every other signal, the real-time ones included, ends the process by
  // default (SIGPWR, SIGSTKFLT, SIGIO and whatever else this system has).
  return SignalRole::Ends;
}

struct sigaction handlerAction() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = noteSignal;
  sigemptyset(&sa.sa_mask);
  for (int s = 1; s < NSIG; ++s) {
    SignalRole role = roleOf(s);
    if (role != SignalRole::LeftAlone && role != SignalRole::Fault && role != SignalRole::Ignored) {
      sigaddset(&sa.sa_mask, s);
    }
  }
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  return sa;
}

void raiseByDefault(int signo) {
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signo, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signo);
}

// std::terminate does not unwind, so no destructor would restore the
// terminal.
[[noreturn]] void restoreAndTerminate() {
  if (g_in_curses) {
    g_in_curses = false;
    endwin();
  }
  g_restore_ready = 0;  // the abort below finds the terminal handed back
  restoreStderr(g_saved_stderr);
  g_saved_stderr = -1;
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace terminal

using namespace terminal;

void TerminalPlatform::State::installHandlers() {
  struct sigaction ours = handlerAction();
  struct sigaction fault;
  std::memset(&fault, 0, sizeof fault);
  fault.sa_sigaction = noteFault;
  sigemptyset(&fault.sa_mask);
  // Deferred or once-only would lose the signal raised again inside.
  fault.sa_flags = SA_SIGINFO | SA_NODEFER;
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  g_deadline_signal = SIGRTMAX;
  for (int s = 1; s < NSIG; ++s) {
    SignalRole role = roleOf(s);
    if (role == SignalRole::LeftAlone) continue;
    if (sigaction(s, nullptr, &g_old_actions[s]) != 0) continue;
    bool ignored = g_old_actions[s].sa_handler == SIG_IGN;
    if (s == g_deadline_signal) g_deadline_signal_ignored = ignored;
    if (role == SignalRole::Fault) {
      if (ignored) continue;
    } else if (ignored && keepsIgnored(s) && s != g_deadline_signal) {
      continue;
    }
    installed[s] = sigaction(s,
                             role == SignalRole::Fault     ? &fault
                             : role == SignalRole::Ignored ? &ignore
                                                           : &ours,
                             nullptr) == 0;
  }
  struct sigevent timer = {};
  timer.sigev_notify = SIGEV_SIGNAL;
  timer.sigev_signo = g_deadline_signal;
  g_deadline_ready =
      installed[g_deadline_signal] && timer_create(CLOCK_MONOTONIC, &timer, &g_deadline_timer) == 0;
}

void TerminalPlatform::State::restoreHandlers() {
  g_restore_ready = 0;
  if (g_deadline_ready != 0) {
    g_deadline_ready = 0;
    timer_delete(g_deadline_timer);
  }
  for (int s = 1; s < NSIG; ++s) {
    if (installed[s]) sigaction(s, &g_old_actions[s], nullptr);
    installed[s] = false;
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

void endBySignal(int status) {
  int signo = status - 128;
  if (roleOf(signo) != SignalRole::Ends) return;
  std::fflush(nullptr);
  raiseByDefault(signo);
}

}  // namespace zarn
