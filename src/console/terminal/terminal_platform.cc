#include "console/terminal/terminal_platform.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <optional>

#include "console/audio/audio.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/quiet_stderr.h"
#include "console/terminal/last_screen.h"
#include "console/terminal/terminal_colors.h"
#include "console/terminal/terminal_glyphs.h"
#include "console/terminal/terminal_keys.h"

namespace zarn {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kPrintPace = 0.003;
// The PC shows blinking cells for about a quarter second, then hides them
// for as long.
constexpr double kBlinkHalfPeriod = 0.25;
constexpr int kEscDelayMs = 25;
// Keys taken in one go, so that a flood of input cannot hold the program.
constexpr int kMaxKeysPerWait = 4096;

// --- Signals ------------------------------------------------------------------
// A handler only notes the signal and wakes the wait through a pipe; the
// waiting loop acts on it.

volatile sig_atomic_t g_exit_signal = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_wake_fd = -1;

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

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Signals a shell may hand us ignored (a background job, nohup): they stay
// ignored.
bool keepsIgnored(int signo) {
  return signo == SIGINT || signo == SIGQUIT || signo == SIGHUP || signo == SIGTSTP;
}

struct sigaction handlerAction() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = noteSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;
  return sa;
}

// --- An exception that escapes main ------------------------------------------
// std::terminate does not unwind, so no destructor would restore the
// terminal.

bool g_in_curses = false;
std::terminate_handler g_previous_terminate = nullptr;

// While the game owns the terminal, anything a library writes on standard
// error (a sound system's underrun warning, say) would land in the middle of
// the screen, so it goes nowhere until the terminal is handed back.
int g_saved_stderr = -1;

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

bool blinkVisible(double t) {
  return static_cast<long long>(std::floor(t / kBlinkHalfPeriod)) % 2 == 0;
}

double nextBlinkToggle(double t) {
  return (std::floor(t / kBlinkHalfPeriod) + 1) * kBlinkHalfPeriod;
}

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

}  // namespace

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
  bool fits = true;   // the terminal holds 80 x 25
  bool dirty = true;  // curses holds changes the terminal has not had

  int wake_read = -1;
  int wake_write = -1;
  std::array<struct sigaction, kSignalCount> old_actions{};
  std::array<bool, kSignalCount> installed{};

  Clock::time_point epoch = Clock::now();
  double stopped = 0;  // seconds spent stopped by Ctrl-Z

  void installHandlers();
  void restoreHandlers();
  void prepareGlyphs();
  void drawCell(int index);
  void drawAll();
  void drawNotice();
  void repaint();
  void checkSize(bool repaint_anyway);
  void flush();
  void updateBlink(double t);
  void suspend();
  void handleSignals();
  [[noreturn]] void hangUp();
  void readKeys(std::vector<Key>& keys);
  void block(double wake, double t);
  void drainWakePipe();
};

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

void TerminalPlatform::State::prepareGlyphs() {
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int b = 0; b < 256; ++b) {
    char32_t u = b == 0 || b == 255 ? U' ' : cp437ToUnicode(static_cast<unsigned char>(b));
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
  setcchar(&cc, wch, attrs, static_cast<short>(style.pair), nullptr);
  // The bottom right cell reports an error (the cursor cannot move on) but
  // is drawn.
  mvadd_wch(index / kCols, index % kCols, &cc);
}

void TerminalPlatform::State::drawAll() {
  for (int i = 0; i < kRows * kCols; ++i) drawCell(i);
}

void TerminalPlatform::State::drawNotice() {
  std::string size = "(now " + std::to_string(COLS) + " x " + std::to_string(LINES) + ").";
  const std::string lines[] = {"Please enlarge the window", "to 80 x 25 characters", size};
  attrset(A_NORMAL);
  for (int i = 0; i < 3 && i < LINES; ++i) mvaddnstr(i, 0, lines[i].c_str(), COLS);
}

void TerminalPlatform::State::repaint() {
  erase();
  if (fits) {
    drawAll();
  } else {
    drawNotice();
  }
  clearok(curscr, TRUE);  // every cell goes out again
  dirty = true;
}

void TerminalPlatform::State::checkSize(bool repaint_anyway) {
  struct winsize ws;
  bool changed = false;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    // This queues a KEY_RESIZE of its own, which finds the size unchanged.
    resizeterm(ws.ws_row, ws.ws_col);
    changed = true;
  }
  fits = LINES >= kRows && COLS >= kCols;
  if (changed || repaint_anyway) repaint();
}

void TerminalPlatform::State::flush() {
  if (!dirty) return;
  wnoutrefresh(stdscr);
  doupdate();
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

void TerminalPlatform::State::hangUp() { throw ProgramExit{128 + SIGHUP}; }

void TerminalPlatform::State::handleSignals() {
  if (g_exit_signal != 0) throw ProgramExit{128 + g_exit_signal};
  if (g_suspend != 0) suspend();
  if (g_continued != 0) {
    // Continued after a stop we did not ask for (SIGSTOP): the terminal
    // may have been used meanwhile.
    g_continued = 0;
    reset_prog_mode();
    checkSize(true);
  }
  if (g_resized != 0) {
    g_resized = 0;
    checkSize(false);
  }
}

void TerminalPlatform::State::readKeys(std::vector<Key>& keys) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hangUp();
  for (int i = 0; i < kMaxKeysPerWait; ++i) {
    wint_t value = 0;
    int rc = get_wch(&value);
    if (rc == ERR) break;
    if (rc == KEY_CODE_YES && value == KEY_RESIZE) {
      checkSize(false);
      continue;
    }
    std::optional<Key> key = decodeKey(rc == KEY_CODE_YES, static_cast<unsigned>(value));
    if (key) keys.push_back(std::move(*key));
  }
}

void TerminalPlatform::State::drainWakePipe() {
  char buf[64];
  while (read(wake_read, buf, sizeof buf) > 0) {
  }
}

void TerminalPlatform::State::block(double wake, double t) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read, POLLIN, 0}};
  timespec ts{};
  timespec* timeout = nullptr;
  if (std::isfinite(wake)) {
    double d = std::max(0.0, wake - t);
    ts.tv_sec = static_cast<time_t>(d);
    ts.tv_nsec =
        std::min(999999999L, static_cast<long>((d - static_cast<double>(ts.tv_sec)) * 1e9));
    timeout = &ts;
  }
  int n = ppoll(fds, 2, timeout, nullptr);
  if (n <= 0) return;
  if ((fds[1].revents & POLLIN) != 0) drainWakePipe();
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hangUp();
}

// --- TerminalPlatform -----------------------------------------------------------

TerminalPlatform::TerminalPlatform(std::unique_ptr<State> state) : s_(std::move(state)) {}

std::unique_ptr<TerminalPlatform> TerminalPlatform::open(std::string* error) {
  std::string unused;
  if (error == nullptr) error = &unused;
  if (isatty(STDIN_FILENO) == 0) {
    *error = "standard input is not a terminal";
    return nullptr;
  }
  if (isatty(STDOUT_FILENO) == 0) {
    *error = "standard output is not a terminal";
    return nullptr;
  }
  if (g_in_curses) {
    *error = "the terminal is already in use";
    return nullptr;
  }
  auto s = std::make_unique<State>();
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    *error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  s->wake_read = fds[0];
  s->wake_write = fds[1];
  g_exit_signal = 0;
  g_suspend = 0;
  g_continued = 0;
  g_resized = 0;
  g_wake_fd = s->wake_write;
  // Ours before curses starts: curses only takes signals nobody handles,
  // and its own handlers end the process without running any destructor.
  s->installHandlers();
  g_saved_stderr = silenceStderr();
  // The device opens while the title is drawn, not before it.
  s->audio = Audio::openInBackground();

  std::setlocale(LC_CTYPE, "");
  s->term = newterm(nullptr, stdout, stdin);
  if (s->term == nullptr) {
    const char* name = std::getenv("TERM");
    *error = std::string("cannot start curses on this terminal (TERM=") +
             (name != nullptr ? name : "") + ")";
    s->audio.reset();
    restoreStderr(g_saved_stderr);
    g_saved_stderr = -1;
    s->restoreHandlers();
    g_wake_fd = -1;
    close(s->wake_read);
    close(s->wake_write);
    return nullptr;
  }
  set_term(s->term);
  cbreak();  // Ctrl-C and Ctrl-Z stay signals
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // queued keys never hold an update back
  set_escdelay(kEscDelayMs);
  curs_set(0);
  // Ctrl-S and Ctrl-Q are keys, not flow control that would freeze output.
  struct termios tio;
  if (tcgetattr(STDIN_FILENO, &tio) == 0) {
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &tio);
  }
  def_prog_mode();

  bool colors = has_colors() && start_color() == OK;
  if (colors) assume_default_colors(COLOR_WHITE, COLOR_BLACK);  // pair 0: grey on black
  s->scheme = ColorScheme::forTerminal(colors, colors ? COLORS : 0, colors ? COLOR_PAIRS : 0);
  for (const PairColors& p : s->scheme->pairs()) {
    init_pair(static_cast<short>(p.pair), static_cast<short>(p.fg), static_cast<short>(p.bg));
  }
  s->prepareGlyphs();
  bkgdset(' ' | COLOR_PAIR(0));

  g_previous_terminate = std::set_terminate(restoreAndTerminate);
  g_in_curses = true;
  s->checkSize(true);
  s->flush();
  return std::unique_ptr<TerminalPlatform>(new TerminalPlatform(std::move(s)));
}

TerminalPlatform::~TerminalPlatform() {
  State& s = *s_;
  if (s.audio) {
    try {
      s.audio->drain();
    } catch (...) {
      // The terminal comes first.
    }
  }
  endwin();
  g_in_curses = false;
  restoreStderr(g_saved_stderr);
  g_saved_stderr = -1;
  std::set_terminate(g_previous_terminate);
  writeAll(STDOUT_FILENO, lastScreenBytes(s.shown, *s.scheme, s.exit_glyphs, LINES, COLS));
  delscreen(s.term);
  s.restoreHandlers();
  g_wake_fd = -1;
  close(s.wake_read);
  close(s.wake_write);
}

double TerminalPlatform::now() {
  return std::chrono::duration<double>(Clock::now() - s_->epoch).count() - s_->stopped;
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
    s.readKeys(keys);
    if (keys.size() > before || !waiting) return;
    double wake = deadline;
    if (s.has_blink && s.fits) wake = std::min(wake, nextBlinkToggle(t));
    s.block(wake, t);
  }
}

void TerminalPlatform::startTone(const Tone& tone) { s_->audio->play(tone); }

double TerminalPlatform::toneLead() const { return s_->audio->lead(); }

double TerminalPlatform::printPace() const { return kPrintPace; }

}  // namespace zarn
