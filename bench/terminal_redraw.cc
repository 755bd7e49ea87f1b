// Whole screens after a key, on the real terminal: the main menu's H opens
// the high-score table (the results screen), and the key at its prompt brings
// the main menu back, drawn anew. Each is timed from the key to the moment
// the terminal holds the whole new screen, read back through a small
// emulator of the terminal. Goal: median within 1.3 x a bare curses program
// that draws the same cells (each key switches it between the two screens),
// measured in the same run.
//
// Usage: terminal_redraw [rounds] [game folder]   (100 and build/game)
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "bench_support.h"
#include "console/cp437.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "console/terminal/terminal_colors.h"
#include "pty_child.h"
#include "shell/program.h"

namespace {

using zarn::Screen;
using zarn::e2e::PtyChild;

constexpr double kQuiet = 0.03;  // s without output: a screen's update is over

// The characters of an 80 x 25 terminal as what a program wrote to it makes
// them: the glyphs in UTF-8, and the cursor and erasing codes that curses
// and the game send. Colours are not followed. A code it does not know
// makes it fail rather than guess.
class TextTerminal {
 public:
  TextTerminal() { grid_.fill(U' '); }

  // False (with why()) at a code it cannot follow.
  bool feed(const std::string& bytes) {
    for (char byte : bytes) {
      if (!step(static_cast<unsigned char>(byte))) return false;
    }
    return true;
  }
  const std::string& why() const { return why_; }
  // The characters of `row` 1..25, as UTF-8.
  std::string row(int r) const {
    std::string out;
    for (int c = 0; c < zarn::kCols; ++c) zarn::appendUtf8(out, cell(r - 1, c));
    return out;
  }

  // Whether every cell shows what `screen` holds (blanks for 0 and 255).
  bool shows(const Screen& screen) const {
    for (int r = 1; r <= zarn::kRows; ++r) {
      for (int c = 1; c <= zarn::kCols; ++c) {
        const unsigned char ch = screen.at(r, c).ch;
        const char32_t want = ch == 0 || ch == 255 ? U' ' : zarn::cp437ToUnicode(ch);
        if (cell(r - 1, c - 1) != want) return false;
      }
    }
    return true;
  }

 private:
  char32_t& cell(int row, int col) { return grid_[static_cast<size_t>(row * 80 + col)]; }
  char32_t cell(int row, int col) const { return grid_[static_cast<size_t>(row * 80 + col)]; }

  int param(size_t i, int fallback) const {
    return i < params_.size() && params_[i] > 0 ? params_[i] : fallback;
  }

  void put(char32_t ch) {
    if (col_ >= 80) {  // the wrap that was pending
      col_ = 0;
      row_ = std::min(row_ + 1, 24);
    }
    cell(row_, col_) = ch;
    ++col_;
  }

  void erase(int row, int from, int to) {
    for (int c = from; c < to; ++c) cell(row, c) = U' ';
  }

  bool csi(unsigned char final) {
    const int n = param(0, 1);
    switch (final) {
      case 'H':
      case 'f':
        row_ = std::clamp(param(0, 1) - 1, 0, 24);
        col_ = std::clamp(param(1, 1) - 1, 0, 79);
        return true;
      case 'A':
        row_ = std::max(0, row_ - n);
        return true;
      case 'B':
        row_ = std::min(24, row_ + n);
        return true;
      case 'C':
        col_ = std::min(79, col_ + n);
        return true;
      case 'D':
        col_ = std::max(0, std::min(col_, 79) - n);
        return true;
      case 'G':
        col_ = std::clamp(n - 1, 0, 79);
        return true;
      case 'd':
        row_ = std::clamp(n - 1, 0, 24);
        return true;
      case 'X':
        erase(row_, std::min(col_, 79), std::min(80, col_ + n));
        return true;
      case 'b':  // the last glyph again, n times
        for (int i = 0; i < n; ++i) put(last_);
        return true;
      case 'K': {
        const int mode = params_.empty() ? 0 : params_[0];
        const int at = std::min(col_, 79);
        if (mode == 0) erase(row_, at, 80);
        if (mode == 1) erase(row_, 0, at + 1);
        if (mode == 2) erase(row_, 0, 80);
        return true;
      }
      case 'J': {
        const int mode = params_.empty() ? 0 : params_[0];
        if (mode == 2 || mode == 3) {
          grid_.fill(U' ');
        } else if (mode == 0) {
          erase(row_, std::min(col_, 79), 80);
          for (int r = row_ + 1; r < 25; ++r) erase(r, 0, 80);
        } else {
          return fail("ESC[1J");
        }
        return true;
      }
      case 'm':  // colours and attributes
      case 'r':  // the scrolling region: nothing here scrolls
      case 'h':  // modes
      case 'l':
      case 't':
      case 'p':
        return true;
      default:
        return fail(std::string("ESC[") + static_cast<char>(final));
    }
  }

  bool fail(const std::string& code) {
    why_ = "a code the emulator does not follow: " + code;
    return false;
  }

  bool step(unsigned char b) {
    switch (state_) {
      case State::Escape:
        state_ = State::Text;
        if (b == '[') {
          state_ = State::Csi;
          params_.assign(1, 0);
          return true;
        }
        if (b == '(') {
          state_ = State::Charset;
          return true;
        }
        if (b == ')') {  // G1, which nothing here shifts to
          state_ = State::G1;
          return true;
        }
        if (b == ']') {  // a title and the like, to BEL or ST
          state_ = State::Osc;
          return true;
        }
        if (b == '7' || b == '8' || b == '=' || b == '>' || b == '\\') return true;
        return fail(std::string("ESC ") + static_cast<char>(b));
      case State::Charset:
        state_ = State::Text;
        return b == 'B' ? true : fail(std::string("a character set ") + static_cast<char>(b));
      case State::G1:
        state_ = State::Text;
        return true;
      case State::Osc:
        if (b == 0x07) state_ = State::Text;
        if (b == 0x1B) state_ = State::Escape;  // ESC \ ends it; the backslash is ignored
        return true;
      case State::Csi:
        if (b >= '0' && b <= '9') {
          params_.back() = params_.back() * 10 + (b - '0');
        } else if (b == ';') {
          params_.push_back(0);
        } else if (b == '?' || b == '>' || b == '!' || b == ' ') {
          // private and intermediate bytes: modes, which place nothing
        } else if (b >= 0x40 && b <= 0x7E) {
          state_ = State::Text;
          return csi(b);
        }
        return true;
      case State::Text:
        break;
    }
    if (utf8_left_ > 0) {
      if ((b & 0xC0) != 0x80) return fail("broken UTF-8");
      code_ = (code_ << 6) | (b & 0x3F);
      if (--utf8_left_ == 0) put(last_ = code_);
      return true;
    }
    if (b == 0x1B) {
      state_ = State::Escape;
    } else if (b == '\r') {
      col_ = 0;
    } else if (b == '\n') {
      row_ = std::min(row_ + 1, 24);
    } else if (b == '\b') {
      col_ = std::max(0, std::min(col_, 79) - 1);
    } else if (b < 0x20 || b == 0x7F) {
      // BEL, SI, SO and the like place nothing
    } else if (b < 0x80) {
      put(last_ = b);
    } else if ((b & 0xE0) == 0xC0) {
      code_ = b & 0x1F;
      utf8_left_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      code_ = b & 0x0F;
      utf8_left_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
      code_ = b & 0x07;
      utf8_left_ = 3;
    } else {
      return fail("broken UTF-8");
    }
    return true;
  }

  enum class State { Text, Escape, Csi, Charset, G1, Osc };
  State state_ = State::Text;
  std::vector<int> params_;
  std::array<char32_t, 80 * 25> grid_;
  int row_ = 0;
  int col_ = 0;
  char32_t last_ = U' ';
  char32_t code_ = 0;
  int utf8_left_ = 0;
  std::string why_;
};

// The whole of the file at `path`, or "" when it cannot be read.
std::string wholeFile(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// The menu and the high-score table as the game draws them over the files of
// `folder`: the whole program on the headless platform, a key at the title
// and H at the menu.
bool expectedScreens(const std::string& folder, Screen* menu, Screen* table) {
  zarn::MemoryFileSystem files;
  for (const char* name : zarn::kDataFiles) files.files[name] = wholeFile(folder + "/" + name);
  zarn::HeadlessPlatform platform;
  int waits = 0;
  platform.onInputWait([&](zarn::HeadlessPlatform& p) {
    ++waits;
    if (waits == 1) p.pressWhenWaiting({" "});
    if (waits == 2) {
      *menu = p.presented();
      p.pressWhenWaiting({"h"});
    }
    if (waits == 3) *table = p.presented();
  });
  try {
    zarn::runProgram(platform, files);
  } catch (const zarn::ScriptEnded&) {
  }
  return waits == 3 && table->at(23, 32).ch == 'P';  // "Press any key...", not the error screen
}

// The naive way: curses draws every cell of the other screen at each key.
int naiveScreens(const Screen& menu, const Screen& table) {
  std::setlocale(LC_ALL, "");  // the glyphs in UTF-8
  initscr();
  cbreak();
  noecho();
  start_color();
  curs_set(0);
  // The nearest entries of the 256-colour cube, as the game sends them on
  // this terminal.
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      init_pair(static_cast<short>(1 + fg * 8 + bg),
                static_cast<short>(zarn::nearestPaletteIndex(fg)),
                static_cast<short>(zarn::nearestPaletteIndex(bg)));
    }
  }
  auto draw = [](const Screen& s) {
    for (int r = 1; r <= zarn::kRows; ++r) {
      for (int c = 1; c <= zarn::kCols; ++c) {
        if (r == zarn::kRows && c == zarn::kCols) continue;  // the corner would scroll
        const zarn::Cell& cell = s.at(r, c);
        wchar_t glyph[2] = {cell.ch == 0 || cell.ch == 255
                                ? L' '
                                : static_cast<wchar_t>(zarn::cp437ToUnicode(cell.ch)),
                            0};
        cchar_t cc;
        setcchar(&cc, glyph, A_NORMAL,
                 static_cast<short>(1 + zarn::attrForeground(cell.attr) * 8 +
                                    zarn::attrBackground(cell.attr)),
                 nullptr);
        mvadd_wch(r - 1, c - 1, &cc);
      }
    }
    refresh();
  };
  draw(menu);
  bool on_menu = true;
  for (;;) {
    int ch = getch();
    if (ch == 'q' || ch == ERR) break;
    on_menu = !on_menu;
    draw(on_menu ? menu : table);
  }
  endwin();
  return 0;
}

// Reads what `child` writes into `term` until it shows `screen` whole; the
// time of the read that made it whole, or nullopt (and *why) when that did
// not come within `seconds`. Then reads on until the output rests, so that
// nothing of this update is left for the next.
std::optional<zarn::bench::Clock::time_point> awaitScreen(PtyChild& child, TextTerminal& term,
                                                          const Screen& screen, double seconds,
                                                          std::string* why) {
  std::optional<zarn::bench::Clock::time_point> whole;
  const auto end =
      zarn::bench::Clock::now() + std::chrono::duration_cast<zarn::bench::Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  bool understood = true;
  while (!whole && understood && zarn::bench::Clock::now() < end) {
    pollfd p{child.master(), POLLIN, 0};
    if (poll(&p, 1, 5) <= 0) continue;
    char buf[8192];
    const ssize_t n = ::read(child.master(), buf, sizeof buf);
    if (n <= 0) break;
    const auto at = zarn::bench::Clock::now();
    understood = term.feed(std::string(buf, static_cast<size_t>(n)));
    if (understood && term.shows(screen)) whole = at;
  }
  std::string rest;
  child.readUntilQuiet(kQuiet, 1, &rest);
  understood = understood && term.feed(rest);
  if (!understood) {
    *why = term.why();
    return std::nullopt;
  }
  if (!whole) {
    *why = "the screen never came whole; the terminal shows:";
    for (int r = 1; r <= zarn::kRows; ++r) *why += "\n  " + term.row(r);
  } else if (!term.shows(screen)) {
    *why = "the screen changed again after it was whole";
    whole.reset();
  }
  return whole;
}

// Types `key` and returns the milliseconds until the terminal shows
// `screen` whole, or a negative number (and *why) when it never does.
double timeScreen(PtyChild& child, TextTerminal& term, const char* key, const Screen& screen,
                  std::string* why) {
  const auto start = zarn::bench::Clock::now();
  child.type(key);
  const auto whole = awaitScreen(child, term, screen, 2, why);
  return whole ? zarn::bench::msSince(start, *whole) : -1;
}

// One program switched between the two screens: the table opened with
// `open_table`, the menu brought back with a space.
struct Subject {
  PtyChild& child;
  TextTerminal term;
  const char* open_table;
  std::vector<double> menu;
  std::vector<double> table;
  std::string why;  // empty while every screen came whole
};

// Switches each subject from the menu to the table and back, `rounds`
// times, the subjects in turn, so that each round meets them in the same
// conditions.
void timeRounds(std::vector<Subject*> subjects, int rounds, const Screen& menu,
                const Screen& table) {
  for (int i = 0; i < rounds; ++i) {
    for (bool to_table : {true, false}) {
      for (Subject* s : subjects) {
        const double ms = timeScreen(s->child, s->term, to_table ? s->open_table : " ",
                                     to_table ? table : menu, &s->why);
        if (ms < 0) return;
        (to_table ? s->table : s->menu).push_back(ms);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = std::max(5, argc > 1 ? std::atoi(argv[1]) : 100);
  const std::string folder = argc > 2 ? argv[2] : "build/game";
  zarn::bench::Report report;

  zarn::bench::GameCopy game_folder(folder);
  Screen menu;
  Screen table;
  if (!game_folder.ok() || !expectedScreens(game_folder.path(), &menu, &table)) {
    report.failed("terminal_redraw: no game in " + folder);
    return report.exitStatus();
  }

  PtyChild naive_child([&] { return naiveScreens(menu, table); });
  PtyChild game_child(zarn::bench::gameBody(game_folder.path(), nullptr));
  Subject naive{naive_child, {}, "h", {}, {}, {}};
  Subject game{game_child, {}, "h", {}, {}, {}};
  if (!awaitScreen(naive_child, naive.term, menu, 5, &naive.why)) {
    report.failed("terminal_redraw: the naive program did not draw the menu: " + naive.why);
    return report.exitStatus();
  }
  std::string out;
  if (!zarn::bench::awaitText(game_child, "Zarnovelle Trivia Game Vol.1", 5, &out) ||
      !game.term.feed(out) || timeScreen(game_child, game.term, " ", menu, &game.why) < 0) {
    report.failed("terminal_redraw: the game did not come to its menu: " + game.why);
    return report.exitStatus();
  }
  timeRounds({&naive, &game}, rounds, menu, table);
  for (PtyChild* child : {&naive_child, &game_child}) {
    child->type("q");
    struct rusage usage = {};
    child->wait(&usage);
  }
  for (const Subject* s : {&naive, &game}) {
    if (!s->why.empty()) {
      report.failed(std::string("terminal_redraw: ") +
                    (s == &naive ? "the naive program: " : "the game: ") + s->why);
      return report.exitStatus();
    }
  }
  struct Row {
    const char* what;
    const std::vector<double>& game;
    const std::vector<double>& naive;
  };
  for (const Row& row :
       {Row{"key -> whole main menu on the terminal (from the table)", game.menu, naive.menu},
        Row{"key -> whole high-score table on the terminal (from the menu)", game.table,
            naive.table}}) {
    const double med = zarn::bench::median(row.game);
    const double base = zarn::bench::median(row.naive);
    report.row(row.what,
               zarn::bench::format("median %.3f ms (%.2f x), p90 %.3f (%.0f keys)", med, med / base,
                                   zarn::bench::quantile(row.game, 0.9),
                                   static_cast<double>(row.game.size())),
               "median within 1.3 x curses",
               zarn::bench::format("curses drawing the same cells: median %.3f ms, p90 %.3f", base,
                                   zarn::bench::quantile(row.naive, 0.9)),
               med <= 1.3 * base);
  }
  return report.exitStatus();
}
