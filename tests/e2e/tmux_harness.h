// Drives a program in a real terminal for end-to-end tests: a detached tmux
// session of its own (80 x 25 unless told otherwise), keys sent as literal
// text or by tmux's key names, and the screen read back with its colours
// parsed into cells, so that tests speak in rows, columns and PC colour
// numbers.
//
//   TmuxSession s({e2eProgram("termcheck")});
//   ASSERT_TRUE(s.waitForText("READY"));
//   s.sendKeys({"Up", "F1"});
//   s.sendText("é");
//   EXPECT_EQ(s.screen().at(10, 1).fg, 0);
//   s.sendText("Q");
//   EXPECT_EQ(s.waitExit(), 0);
//   EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
//
// Every wait polls the screen (or a file) until its condition holds or its
// timeout passes; nothing sleeps for a fixed time.
#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::e2e {

// A colour that is none of the PC's 16 in any of the forms below.
inline constexpr int kOtherColor = -2;
// The terminal's default colour (no colour code in effect).
inline constexpr int kDefaultColor = -1;

// A colour as the terminal received it.
struct SentColor {
  enum class Kind {
    Default,  // no colour code in effect
    Ansi,     // SGR 30-37, 90-97 (40-47, 100-107): value 0..15 in ANSI order
    Indexed,  // SGR 38;5;N (48;5;N): value N
    Rgb,      // SGR 38;2;R;G;B (48;2;R;G;B): value 0xRRGGBB
  };
  Kind kind = Kind::Default;
  int value = 0;
  bool operator==(const SentColor&) const = default;
};
// For test failures: "RGB #AA5500", "palette 130", "ANSI 3".
void PrintTo(const SentColor& color, std::ostream* os);

// The PC's own colours, #RRGGBB, and the 256-colour palette entries that
// stand for them where the terminal has no direct colour.
inline constexpr int kPcRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
inline constexpr int kPcPaletteIndex[16] = {
    16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231,
};

// One cell as the terminal shows it. Colours are PC numbers 0..15 as sent:
// ANSI codes and palette entries 0..15 turned back through the PC order
// (SGR 34 is PC 1, blue), the PC's exact RGB, or the palette entry that
// stands for it (kPcPaletteIndex); on an 8-colour terminal a bright
// foreground is the dark colour plus `bold`. `fg_sent` and `bg_sent` are the
// colours as the codes gave them. Line-drawing characters sent through the
// alternate character set arrive as their Unicode glyphs.
struct TermCell {
  char32_t ch = U' ';
  int fg = kDefaultColor;
  int bg = kDefaultColor;
  SentColor fg_sent;
  SentColor bg_sent;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class TermScreen {
 public:
  TermScreen(int rows = 25, int cols = 80);

  // Parses the output of `capture-pane -p -e -N`: one line a row, SGR codes
  // (one attribute each, as tmux sends them, or combined), SO/SI around
  // line-drawing characters. Unknown escape sequences are skipped.
  static TermScreen parse(std::string_view capture, int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // 1-based; a position outside the screen is a test failure and gives a
  // blank cell.
  const TermCell& at(int row, int col) const;
  // The characters of a row in UTF-8, trailing blanks removed.
  std::string rowText(int row) const;
  // All rows, one a line, trailing blanks removed (for failure messages).
  std::string text() const;
  bool contains(std::string_view utf8) const;
  // The 1-based row and column where `utf8` first starts.
  std::optional<std::pair<int, int>> find(std::string_view utf8) const;

 private:
  TermCell& cell(int row, int col) { return cells_[(row - 1) * cols_ + (col - 1)]; }
  int rows_;
  int cols_;
  std::vector<TermCell> cells_;
};

struct TmuxOptions {
  // The program's working directory; empty for the session's scratch folder.
  std::string working_dir;
  // Set for the program only (tmux's own environment is left alone).
  std::vector<std::string> env = {"TERM=tmux-256color", "LC_ALL=C.UTF-8"};
  int width = 80;
  int height = 25;
  // Shell redirections for the program, such as "2>&-".
  std::string redirect;
  // tmux commands run as the session starts, each a command and its
  // arguments, such as {"set-option", "-as", "terminal-features", ",*:RGB"}.
  std::vector<std::vector<std::string>> tmux_commands;
};

// One program in one tmux server of its own, killed (with the program) when
// the session object goes. The pane runs a small script: it records
// `stty -a` of the pane, runs the program as a shell runs a foreground job
// (fgjob: its own process group, owning the terminal, so Ctrl-C and Ctrl-Z
// reach it alone and a stop stops it) with standard input, output and error
// on the pane, records its exit status and `stty -a` again, then keeps the
// pane open so that the last screen can still be read.
class TmuxSession {
 public:
  explicit TmuxSession(std::vector<std::string> argv, TmuxOptions options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // False (with a reason in error()) when tmux could not start the session.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Types `text` as it stands (send-keys -l): UTF-8 letters included.
  void sendText(std::string_view text);
  // Presses keys by tmux's names: "Up", "F1", "Escape", "BSpace", "Enter",
  // "Tab", "C-c", "C-z", "PPage", "IC", "DC", ...
  void sendKeys(std::initializer_list<std::string_view> names);

  // Reads the screen now; also kept as screen().
  const TermScreen& capture();
  const TermScreen& screen() const { return screen_; }
  // Captures until `done` holds for the screen (true) or `timeout` seconds
  // have passed (false); screen() is the last capture either way.
  bool waitFor(const std::function<bool(const TermScreen&)>& done, double timeout = 10);
  bool waitForText(std::string_view utf8, double timeout = 10);
  bool waitForNoText(std::string_view utf8, double timeout = 10);

  // The program's exit status once it has ended, or nullopt after `timeout`.
  std::optional<int> waitExit(double timeout = 10);
  // How the program ended, once it has: "exit N" or "signal N".
  std::string howEnded(double timeout = 10);
  // A tmux format of the pane, such as "#{alternate_on}".
  std::string paneFormat(const std::string& format);
  // The terminal's cursor, 1-based (row, column).
  std::pair<int, int> cursor();

  // `stty -a` of the pane: before the program started, after it ended
  // (waits for the end; empty on timeout), and now (read from outside).
  std::string sttyBefore();
  std::string sttyAfter(double timeout = 10);
  std::string sttyNow();

  void resize(int width, int height);
  // The program's process id (waits until it has started), -1 if unknown.
  pid_t programPid(double timeout = 10);
  void signalProgram(int signo);
  // Sends `signo` to the program's process group, as the terminal's driver
  // would (SIGCONT after a stop is what `fg` does).
  void signalJob(int signo);

  // The session's scratch folder (removed with the session).
  const std::string& scratch() const { return scratch_; }

 private:
  std::string tmux(const std::vector<std::string>& args, int* status = nullptr);
  std::string readScratch(const std::string& name) const;
  bool waitForFile(const std::string& name, double timeout) const;

  std::string socket_;
  std::string scratch_;
  std::string error_;
  int width_;
  int height_;
  TermScreen screen_;
};

// The path of a helper program built from tests/e2e/<name>_main.cc.
std::string e2eProgram(const std::string& name);

// Runs argv[0] with the arguments, standard input from /dev/null and the
// output collected (no terminal anywhere), for refusals.
struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};
ProcessResult runWithoutTerminal(const std::vector<std::string>& argv);

// `text` quoted for sh.
std::string shellQuote(std::string_view text);

}  // namespace zarn::e2e
