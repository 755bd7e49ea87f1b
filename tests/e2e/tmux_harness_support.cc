#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "console/cp437.h"
#include "tmux_harness.h"

extern char** environ;

namespace zarn::e2e {
namespace {

using Clock = std::chrono::steady_clock;
// The pause between two looks at the screen or at a file; a wait can overrun its timeout by about
// this much plus the time of the last look.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The PC order of the ANSI colours (its own inverse).
int pcOfAnsi(int ansi) {
  // Red and blue swap places, and so do yellow/brown and cyan; bit 3 (bright) is carried over
  // unchanged. ANSI 12, bright blue, is 8 + 4: kPc[4] is 1, so the result is PC 9.
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[ansi & 7] + (ansi & 8);
}

// The VT100 line-drawing set as tmux keeps it: SO, the letter, SI.
char32_t lineDrawing(char32_t c) {
  // Letters without a line-drawing meaning pass through unchanged, so ordinary text inside an
  // SO/SI stretch survives.
  switch (c) {
    case 'j':
      return U'┘';
    case 'k':
      return U'┐';
    case 'l':
      return U'┌';
    case 'm':
      return U'└';
    case 'n':
      return U'┼';
    case 'q':
      return U'─';
    case 't':
      return U'├';
    case 'u':
      return U'┤';
    case 'v':
      return U'┴';
    case 'w':
      return U'┬';
    case 'x':
      return U'│';
    case 'a':
      return U'▒';
    case '`':
      return U'◆';
    case 'f':
      return U'°';
    case 'g':
      return U'±';
    case '~':
      return U'·';
    case ',':
      return U'←';
    case '+':
      return U'→';
    case '.':
      return U'↓';
    case '-':
      return U'↑';
    case '0':
      return U'█';
    case 'h':
      return U'▒';
    case 'y':
      return U'≤';
    case 'z':
      return U'≥';
    case '{':
      return U'π';
    case '|':
      return U'≠';
    case '}':
      return U'£';
    default:
      return c;
  }
}

// The PC colour a colour code stands for, or kOtherColor.
int pcOfSent(const SentColor& c) {
  switch (c.kind) {
    case SentColor::Kind::Default:
      return kDefaultColor;
    case SentColor::Kind::Ansi:
      return pcOfAnsi(c.value);
    case SentColor::Kind::Indexed:
      if (c.value < 16) return pcOfAnsi(c.value);
      for (int pc = 0; pc < 16; ++pc) {
        if (kPcPaletteIndex[pc] == c.value) return pc;
      }
      return kOtherColor;
    case SentColor::Kind::Rgb:
      for (int pc = 0; pc < 16; ++pc) {
        if (kPcRgb[pc] == c.value) return pc;
      }
      return kOtherColor;
  }
  return kOtherColor;
}

// The attributes in effect at one point of the capture. A default-constructed value is the state
// after a reset, which is how applySgr handles code 0.
struct SgrState {
  SentColor fg;
  SentColor bg;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

void applySgr(std::string_view params, SgrState& s) {
  std::vector<int> codes;
  int value = 0;
  bool have = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      have = true;
    } else {  // ';' or ':'
      codes.push_back(have ? value : 0);
      value = 0;
      have = false;
    }
  }
  codes.push_back(have ? value : 0);
  for (size_t i = 0; i < codes.size(); ++i) {
    int c = codes[i];
    if (c == 0) {
      s = SgrState{};
    } else if (c == 1) {
      s.bold = true;
    } else if (c == 22) {
      s.bold = false;
    } else if (c == 5 || c == 6) {
      s.blink = true;
    } else if (c == 25) {
      s.blink = false;
    } else if (c == 7) {
      s.reverse = true;
    } else if (c == 27) {
      s.reverse = false;
    } else if (c >= 30 && c <= 37) {
      s.fg = {SentColor::Kind::Ansi, c - 30};
    } else if (c >= 90 && c <= 97) {
      s.fg = {SentColor::Kind::Ansi, c - 90 + 8};
    } else if (c == 39) {
      s.fg = {};
    } else if (c >= 40 && c <= 47) {
      s.bg = {SentColor::Kind::Ansi, c - 40};
    } else if (c >= 100 && c <= 107) {
      s.bg = {SentColor::Kind::Ansi, c - 100 + 8};
    } else if (c == 49) {
      s.bg = {};
    } else if (c == 38 || c == 48) {
      SentColor color{SentColor::Kind::Indexed, -1};
      if (i + 2 < codes.size() && codes[i + 1] == 5) {
        color.value = codes[i + 2];
        i += 2;
      } else if (i + 4 < codes.size() && codes[i + 1] == 2) {
        color = {SentColor::Kind::Rgb, codes[i + 2] << 16 | codes[i + 3] << 8 | codes[i + 4]};
        i += 4;
      }
      (c == 38 ? s.fg : s.bg) = color;
    }
  }
}

// Runs argv, optionally with the standard input from /dev/null, and collects
// both outputs. Returns the exit status (128 + signal when killed).
int runProcess(const std::vector<std::string>& argv, std::string* out, std::string* err) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the pipes' original descriptors out of the child; the dup2 actions below
  // give it copies without that flag as its standard output and error.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return -1;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  // The array borrows the strings' own buffers, so `argv` must stay alive and unchanged until the
  // spawn returns; the null pointer marks its end.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copies of the write ends, or the reads below would never see end of
  // file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  std::string sink;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  // Output nobody asked for is still read, into `sink`, so that the child cannot block on a full
  // pipe.
  std::string* dest[2] = {out != nullptr ? out : &sink, err != nullptr ? err : &sink};
  int open_count = 2;
  // Both pipes are watched together: reading one to its end first could deadlock with a child that
  // has filled the other.
  while (rc == 0 && open_count > 0) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        dest[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll ignores an entry with a negative descriptor. The pipe itself is closed after the
        // loop through out_pipe or err_pipe.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  if (rc != 0) return -1;
  int status = 0;
  // The child is reaped only after both outputs have ended; a wait interrupted by a signal is
  // repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // The shell's convention: a child killed by SIGKILL (9) gives 137. A failure to make the pipes
  // or to spawn gives -1 instead.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The stat line reads "pid (name) state ...". The name may itself hold spaces and parentheses, so
// the search is for the last ')', and the state letter stands two places after it. For a process
// that is gone the line is empty and the answer is false.
bool isStopped(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() &&
         (line[paren + 2] == 'T' || line[paren + 2] == 't');
}

std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

}  // namespace

void PrintTo(const SentColor& color, std::ostream* os) {
  static const char* const kKinds[] = {"default", "ANSI", "palette", "RGB"};
  char value[16];
  std::snprintf(value, sizeof value, color.kind == SentColor::Kind::Rgb ? "#%06X" : "%d",
                color.value);
  *os << kKinds[static_cast<int>(color.kind)] << " " << value;
}

// --- TermScreen ----------------------------------------------------------------

TermScreen::TermScreen(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows * cols)) {}

// Walks the capture once, byte by byte. Colours and the character set carry over from one line to
// the next, as neither is reset at a newline. Each decoded character takes one column; cells the
// capture does not reach stay blank, and rows beyond `rows` are ignored.
TermScreen TermScreen::parse(std::string_view capture, int rows, int cols) {
  TermScreen screen(rows, cols);
  SgrState sgr;
  bool alt_charset = false;
  int row = 1;
  int col = 1;
  size_t pos = 0;
  while (pos < capture.size() && row <= rows) {
    unsigned char c = static_cast<unsigned char>(capture[pos]);
    if (c == 0x1B) {
      // CSI: parameters, then one final byte; SGR ends in 'm'. Other
      // escapes (ESC and one byte) are skipped.
      if (pos + 1 < capture.size() && capture[pos + 1] == '[') {
        size_t end = pos + 2;
        while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) {
          ++end;
        }
        if (end < capture.size() && capture[end] == 'm') {
          applySgr(capture.substr(pos + 2, end - pos - 2), sgr);
        }
        // For a sequence cut off by the end of the capture, `end` is the size, so `pos` lands past
        // it and the loop stops.
        pos = end + 1;
      } else {
        pos += 2;
      }
      continue;
    }
    if (c == '\n') {
      ++row;
      col = 1;
      ++pos;
      continue;
    }
    if (c == 0x0E || c == 0x0F) {
      alt_charset = c == 0x0E;
      ++pos;
      continue;
    }
    // On success the loop relies on decodeUtf8 to move `pos` past the character. A malformed byte
    // becomes a replacement character that still takes up a column, keeping the rest of the row in
    // place.
    std::optional<char32_t> cp = decodeUtf8(capture, &pos);
    if (!cp) {
      cp = U'\uFFFD';
      ++pos;
    }
    if (*cp < 0x20) continue;
    // Characters past the right edge are dropped, but `col` keeps counting until the next newline.
    if (col <= cols) {
      TermCell& cell = screen.cell(row, col);
      cell.ch = alt_charset ? lineDrawing(*cp) : *cp;
      cell.fg_sent = sgr.fg;
      cell.bg_sent = sgr.bg;
      cell.fg = pcOfSent(sgr.fg);
      cell.bg = pcOfSent(sgr.bg);
      cell.bold = sgr.bold;
      cell.blink = sgr.blink;
      cell.reverse = sgr.reverse;
    }
    ++col;
  }
  return screen;
}

const TermCell& TermScreen::at(int row, int col) const {
  // Static, because the caller gets a reference that must outlive this call.
  static const TermCell kOutside;
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return kOutside;
  return cells_[(row - 1) * cols_ + (col - 1)];
}

std::string TermScreen::rowText(int row) const {
  std::string out;
  for (int col = 1; col <= cols_; ++col) appendUtf8(out, at(row, col).ch);
  return trimRight(out);
}

std::string TermScreen::text() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) out += rowText(row) + "\n";
  return out;
}

bool TermScreen::contains(std::string_view utf8) const { return find(utf8).has_value(); }

// Compares code points, not bytes, so that the result is a screen column even after non-ASCII
// text. A match must lie within one row: text wrapped onto the next is not found. Malformed UTF-8
// matches nothing, and an empty string matches at (1, 1).
std::optional<std::pair<int, int>> TermScreen::find(std::string_view utf8) const {
  std::u32string want;
  size_t pos = 0;
  while (pos < utf8.size()) {
    std::optional<char32_t> cp = decodeUtf8(utf8, &pos);
    if (!cp) return std::nullopt;
    want.push_back(*cp);
  }
  if (want.empty()) return std::make_pair(1, 1);
  for (int row = 1; row <= rows_; ++row) {
    // The last start that still fits: 5 characters in 80 columns can begin at column 76 at the
    // latest. Text longer than the row skips the loop.
    for (int col = 1; col + static_cast<int>(want.size()) - 1 <= cols_; ++col) {
      bool match = true;
      for (size_t i = 0; i < want.size() && match; ++i) {
        match = at(row, col + static_cast<int>(i)).ch == want[i];
      }
      if (match) return std::make_pair(row, col);
    }
  }
  return std::nullopt;
}

// --- TmuxSession ---------------------------------------------------------------

TmuxSession::TmuxSession(std::vector<std::string> argv, TmuxOptions options)
    : width_(options.width), height_(options.height), screen_(options.height, options.width) {
  // The process id keeps sockets of parallel test processes apart, the counter those of sessions
  // within one process.
  static std::atomic<int> counter{0};
  socket_ = "zarn-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  std::string tmpl = (std::filesystem::temp_directory_path() / "zarn-e2e-XXXXXX").string();
  // mkdtemp fills in the X's in place, so `tmpl` holds the real path afterwards. On failure
  // scratch_ stays empty and the destructor has no folder to remove.
  if (mkdtemp(tmpl.data()) == nullptr) {
    error_ = "cannot make a scratch folder";
    return;
  }
  scratch_ = tmpl;
  std::string dir = options.working_dir.empty() ? scratch_ : options.working_dir;

  // `env` takes the settings as separate words, so options.env may also carry its options, such as
  // "-u" followed by a name.
  std::string command = "env";
  for (const std::string& e : options.env) command += " " + shellQuote(e);
  for (const std::string& a : argv) command += " " + shellQuote(a);
  std::string s = shellQuote(scratch_);
  // The script creates `status` last, by renaming a finished file, after stty-after is written.
  // Whoever sees `status` can therefore read a whole exit status and a whole stty-after. A failed
  // `cd` ends the script before any of these files exist.
  std::ofstream script(scratch_ + "/run.sh");
  // The tests read glyphs, so the program runs under UTF-8 whatever the
  // caller's locale (a test may still ask for another through options.env).
  script << "cd " << shellQuote(dir) << " || exit 1\n"
         << "LANG=C.UTF-8; export LANG; unset LC_ALL LC_CTYPE\n"
         << "stty -a > " << s << "/stty-before\n"
         << shellQuote(e2eProgram("fgjob")) << " " << s << "/pid " << command << " "
         << options.redirect << "\n"
         << "echo $? > " << s << "/status.new\n"
         << "stty -a > " << s << "/stty-after\n"
         << "mv " << s << "/status.new " << s << "/status\n"
         << "exec sleep 100000\n";
  // Flushes the script to disk before tmux starts the shell that reads it.
  script.close();

  int status = 0;
  // An empty configuration keeps the user's own tmux settings from changing keys or colours.
  std::vector<std::string> args = {"-f", "/dev/null", "new-session", "-d", "-s", "main"};
  args.insert(args.end(), {"-x", std::to_string(width_), "-y", std::to_string(height_),
                           "sh " + shellQuote(scratch_ + "/run.sh")});
  for (const std::vector<std::string>& c : options.tmux_commands) {
    // A lone ";" argument separates tmux commands, so these run in the same call that creates the
    // session.
    args.push_back(";");
    args.insert(args.end(), c.begin(), c.end());
  }
  std::string out = tmux(args, &status);
  if (status != 0) error_ = "tmux new-session failed: " + out;
}

TmuxSession::~TmuxSession() {
  if (!socket_.empty()) {
    // The pid has to be read before the scratch folder goes, and with a timeout of 0, so that a
    // program that never started does not hold up the clean-up.
    pid_t pid = ok() ? programPid(0) : -1;
    tmux({"kill-server"});
    // A stopped program would sleep through the hang-up.
    if (pid > 0 && isStopped(pid)) kill(pid, SIGKILL);
  }
  if (!scratch_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
}

// The socket name directs every command to this session's own server. On failure the error text is
// appended to the result, which the constructor uses for error(); callers that need to tell the
// two apart must pass `status`.
std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) {
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  std::string err;
  int rc = runProcess(argv, &out, &err);
  if (status != nullptr) *status = rc;
  return rc == 0 ? out : out + err;
}

void TmuxSession::sendText(std::string_view text) {
  tmux({"send-keys", "-t", "main", "-l", std::string(text)});
}

void TmuxSession::sendKeys(std::initializer_list<std::string_view> names) {
  std::vector<std::string> args = {"send-keys", "-t", "main"};
  for (std::string_view n : names) args.emplace_back(n);
  tmux(args);
}

const TermScreen& TmuxSession::capture() {
  // Asks for the pane's present size, so that a capture after resize() is parsed with the new
  // dimensions. The constructor's size serves if the reply is empty.
  std::string size = tmux({"display-message", "-p", "-t", "main", "#{pane_height} #{pane_width}"});
  int rows = height_;
  int cols = width_;
  std::istringstream(size) >> rows >> cols;
  screen_ = TermScreen::parse(tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"}), rows, cols);
  return screen_;
}

bool TmuxSession::waitFor(const std::function<bool(const TermScreen&)>& done, double timeout) {
  auto until = Clock::now() + std::chrono::duration<double>(timeout);
  for (;;) {
    // The condition is tested before the clock, so even a timeout of 0 gives one capture and one
    // test.
    if (done(capture())) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::waitForText(std::string_view utf8, double timeout) {
  return waitFor([&](const TermScreen& s) { return s.contains(utf8); }, timeout);
}

// Also true at once if the text has not appeared yet; wait for it to appear first when its
// disappearance is what matters.
bool TmuxSession::waitForNoText(std::string_view utf8, double timeout) {
  return waitFor([&](const TermScreen& s) { return !s.contains(utf8); }, timeout);
}

bool TmuxSession::waitForFile(const std::string& name, double timeout) const {
  auto until = Clock::now() + std::chrono::duration<double>(timeout);
  for (;;) {
    if (std::filesystem::exists(scratch_ + "/" + name)) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// A file that does not exist reads as an empty string.
std::string TmuxSession::readScratch(const std::string& name) const {
  std::ifstream in(scratch_ + "/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<int> TmuxSession::waitExit(double timeout) {
  if (!waitForFile("status", timeout)) return std::nullopt;
  return std::atoi(readScratch("status").c_str());
}

std::string TmuxSession::howEnded(double timeout) {
  // Waits for `status`, not for pid.how, so that the program's run is over before the file is
  // read.
  if (!waitForFile("status", timeout)) return "";
  return trimRight(readScratch("pid.how"));
}

std::string TmuxSession::paneFormat(const std::string& format) {
  return trimRight(tmux({"display-message", "-p", "-t", "main", format}));
}

std::pair<int, int> TmuxSession::cursor() {
  std::string out = tmux({"display-message", "-p", "-t", "main", "#{cursor_y} #{cursor_x}"});
  // tmux counts from 0, hence the + 1 below. An empty reply leaves both at -1 and gives (0, 0),
  // which is no position on the screen.
  int y = -1;
  int x = -1;
  std::istringstream(out) >> y >> x;
  return {y + 1, x + 1};
}

std::string TmuxSession::sttyBefore() {
  waitForFile("pid", 10);  // written after stty-before
  return readScratch("stty-before");
}

std::string TmuxSession::sttyAfter(double timeout) {
  if (!waitForFile("status", timeout)) return "";
  return readScratch("stty-after");
}

std::string TmuxSession::sttyNow() {
  std::string tty = trimRight(tmux({"display-message", "-p", "-t", "main", "#{pane_tty}"}));
  std::string out;
  // The standard input of runProcess is /dev/null, so stty has to be told which terminal to read.
  runProcess({"stty", "-a", "-F", tty}, &out, nullptr);
  return out;
}

void TmuxSession::resize(int width, int height) {
  // Leaves width_, height_ and screen_ as they were; the next capture() picks up the new size.
  tmux({"resize-window", "-t", "main", "-x", std::to_string(width), "-y", std::to_string(height)});
}

pid_t TmuxSession::programPid(double timeout) {
  if (!waitForFile("pid", timeout)) return -1;
  return static_cast<pid_t>(std::atoi(readScratch("pid").c_str()));
}

void TmuxSession::signalProgram(int signo) {
  pid_t pid = programPid();
  // The test matters: kill with 0 would signal the test's own process group, and with -1 every
  // process it may signal.
  if (pid > 0) kill(pid, signo);
}

void TmuxSession::signalJob(int signo) {
  pid_t group = programPid();  // the program leads its own process group
  // A negative argument addresses the whole group, so children the program has started in it get
  // the signal too.
  if (group > 0) kill(-group, signo);
}

// --- Helpers -----------------------------------------------------------------------

std::string e2eProgram(const std::string& name) {
  return std::string(ZARN_BINARY_DIR) + "/e2e/" + name;
}

ProcessResult runWithoutTerminal(const std::vector<std::string>& argv) {
  ProcessResult r;
  r.status = runProcess(argv, &r.out, &r.err);
  return r;
}

// Nothing is special inside single quotes except the quote itself, so each one closes the string,
// adds an escaped quote and opens it again: it's becomes 'it'\''s'. Empty text gives '', which
// keeps an empty argument as a word of its own.
std::string shellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace zarn::e2e
