// Opening and closing the terminal, and the Platform operations over the
// state the other terminal_*.cc files keep (see terminal_state.h).
#include "console/terminal/terminal_platform.h"

#include <curses.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "console/audio/audio.h"
#include "console/quiet_stderr.h"
#include "console/terminal/last_screen.h"
#include "console/terminal/terminal_colors.h"
#include "console/terminal/terminal_locale.h"
#include "console/terminal/terminal_state.h"

namespace zarn {

using namespace terminal;

namespace {

constexpr double kPrintPace = 0.003;
constexpr double kLookInterval = 0.001;

// What open has set up so far, undone newest first when it gives up before
// curses has started. Released once curses runs: from then on the
// platform's destructor undoes it all.
class Unwind {
 public:
  Unwind() = default;
  Unwind(const Unwind&) = delete;
  Unwind& operator=(const Unwind&) = delete;
  ~Unwind() {
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) (*step)();
  }
  void then(std::function<void()> undo) { steps_.push_back(std::move(undo)); }
  void release() { steps_.clear(); }

 private:
  std::vector<std::function<void()>> steps_;
};

}  // namespace

void ensureStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one.
    int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) ::close(null);
  }
}

TerminalPlatform::TerminalPlatform(std::unique_ptr<State> state) : s_(std::move(state)) {}

namespace {

// Why the game cannot run on this process's terminal, or "".
std::string unusableStandardStreams() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  if (g_in_curses) return "the terminal is already in use";
  return unusableTerminal();
}

}  // namespace

bool TerminalPlatform::State::openWakePipe(std::string* error) {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    *error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  wake_read = fds[0];
  wake_write = fds[1];
  return true;
}

void TerminalPlatform::State::closeWakePipe() {
  close(wake_read);
  close(wake_write);
}

bool TerminalPlatform::State::startCurses(std::string* error) {
  setCharacterLocale();
  // curses would allocate for the whole of a window beyond the largest the
  // game draws in: it starts at the terminal type's own size instead, and
  // checkSize brings it to the largest handled.
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 &&
      (ws.ws_row > kMostRows || ws.ws_col > kMostCols)) {
    use_env(FALSE);
  }
  term = newterm(nullptr, stdout, stdin);
  if (term == nullptr) {
    *error = cannotStartCurses();
    return false;
  }
  set_term(term);
  cbreak();  // Ctrl-C and Ctrl-Z stay signals
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // queued keys never hold an update back
  // Ctrl-S and Ctrl-Q are keys, not flow control that would freeze output.
  struct termios tio;
  if (tcgetattr(STDIN_FILENO, &tio) == 0) {
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &tio);
  }
  def_prog_mode();
  return true;
}

void TerminalPlatform::State::setUpColors(Contrast contrast) {
  ColorFacts facts = colorFacts();
  facts.has_colors = has_colors() && start_color() == OK;
  facts.colors = facts.has_colors ? COLORS : 0;
  facts.pairs = facts.has_colors ? COLOR_PAIRS : 0;
  facts.renderer = canRenderDirectly();
  facts.contrast = contrast;
  scheme = ColorScheme::choose(facts);
  if (facts.has_colors) {
    const PairColors grey = scheme->defaultColors();  // pair 0: grey on black
    assume_default_colors(grey.fg, grey.bg);
  }
  for (const PairColors& p : scheme->pairs()) {
    init_pair(static_cast<short>(p.pair), static_cast<short>(p.fg), static_cast<short>(p.bg));
  }
}

std::unique_ptr<TerminalPlatform> TerminalPlatform::open(std::string* error, Contrast contrast) {
  std::string unused;
  if (error == nullptr) error = &unused;
  if (std::string why = unusableStandardStreams(); !why.empty()) {
    *error = why;
    return nullptr;
  }
  struct termios shell_modes;
  bool have_shell_modes = tcgetattr(STDIN_FILENO, &shell_modes) == 0;
  auto s = std::make_unique<State>();
  if (!s->openWakePipe(error)) return nullptr;
  Unwind unwind;
  unwind.then([&s] { s->closeWakePipe(); });
  g_exit_signal = 0;
  g_suspend = 0;
  g_continued = 0;
  g_resized = 0;
  g_wake_fd = s->wake_write;
  unwind.then([] { g_wake_fd = -1; });
  // Ours before curses starts: curses only takes signals nobody handles,
  // and its own handlers end the process without running any destructor.
  s->installHandlers();
  unwind.then([&s] { s->restoreHandlers(); });
  g_saved_stderr = silenceStderr();
  unwind.then([] {
    restoreStderr(g_saved_stderr);
    g_saved_stderr = -1;
  });
  // The device opens while the title is drawn, not before it.
  s->audio = Audio::openInBackground();
  unwind.then([&s] { s->audio.reset(); });

  if (!s->startCurses(error)) return nullptr;
  unwind.release();
  if (have_shell_modes) prepareEmergencyRestore(shell_modes);
  s->enterModes();
  s->setUpColors(contrast);
  s->prepareGlyphs();
  s->prepareDecoder();
  bkgdset(' ' | COLOR_PAIR(0));

  g_previous_terminate = std::set_terminate(restoreAndTerminate);
  g_in_curses = true;
  s->checkSize(true);
  s->flush();
  return std::unique_ptr<TerminalPlatform>(new TerminalPlatform(std::move(s)));
}

TerminalPlatform::~TerminalPlatform() {
  State& s = *s_;
  // A terminating signal ends the program at once, without the last tones.
  if (s.audio && g_exit_signal == 0) {
    try {
      s.audio->drain();
    } catch (...) {
      // The terminal comes first.
    }
  }
  s.leaveLineDrawing();  // curses, not told of it, would leave it on
  endwin();
  g_in_curses = false;
  restoreStderr(g_saved_stderr);
  g_saved_stderr = -1;
  std::set_terminate(g_previous_terminate);
  writeAll(STDOUT_FILENO, lastScreenBytes(s.shown, *s.scheme, s.exit_glyphs, LINES, COLS));
  delscreen(s.term);
  s.restoreHandlers();
  g_wake_fd = -1;
  s.closeWakePipe();
}

double TerminalPlatform::now() { return s_->gameTime(); }

double TerminalPlatform::State::gameTime() const {
  Clock::time_point t = held_since.value_or(Clock::now());
  return std::chrono::duration<double>(t - epoch).count() - held;
}

void TerminalPlatform::State::holdClock(bool hold) {
  if (hold && !held_since) {
    held_since = Clock::now();
  } else if (!hold && held_since) {
    held += std::chrono::duration<double>(Clock::now() - *held_since).count();
    held_since.reset();
  }
}

double TerminalPlatform::secondsSinceMidnight() {
  auto wall = std::chrono::system_clock::now();
  time_t t = std::chrono::system_clock::to_time_t(wall);
  struct tm local;
  localtime_r(&t, &local);
  double fraction =
      std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::max(0.0, fraction);
}

void TerminalPlatform::present(const Screen& screen) {
  State& s = *s_;
  if (s.fits) {
    for (int i = 0; i < kRows * kCols; ++i) {
      if (screen.cells()[i] == s.shown.cells()[i]) continue;
      s.shown.cells()[i] = screen.cells()[i];
      s.drawCell(i);
      s.dirty = true;
    }
  }
  s.shown = screen;
  s.has_blink = screen.hasBlink();
}

void TerminalPlatform::waitInput(double deadline, bool /*for_input*/, std::vector<Key>& keys) {
  State& s = *s_;
  for (;;) {
    s.handleSignals();
    double t = now();
    bool waiting = deadline > t;
    if (waiting) s.updateBlink(t);
    s.flush();
    size_t before = keys.size();
    // The console looks for input before every operation: a screen drawn
    // in hundreds of them would cost as many system calls. A look reads
    // the terminal once a millisecond at most, a wait always.
    if (waiting || t >= s.next_look) {
      s.readKeys(keys);
      s.next_look = t + kLookInterval;
    }
    if (keys.size() > before || !waiting) return;
    // While the notice stands, only input or a signal can change anything.
    double wake =
        s.fits ? std::min(deadline, s.nextBlinkChange(t)) : std::numeric_limits<double>::infinity();
    s.block(wake, t);
  }
}

void TerminalPlatform::startTone(const Tone& tone) { s_->audio->play(tone); }

double TerminalPlatform::toneLead() const { return s_->audio->lead(); }

double TerminalPlatform::printPace() const { return kPrintPace; }

}  // namespace zarn
