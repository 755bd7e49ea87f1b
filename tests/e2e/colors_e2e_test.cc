// The PC's colours in a real terminal, as a player sees them: the title and
// a question's countdown marks read back from tmux with their colour codes,
// in direct colour (exact RGB), in the 256-colour cube and in the 16 ANSI
// colours; and, byte by byte on a pseudo-terminal, every clear made on
// black and the colours reset at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "pty_child.h"
#include "run_folder.h"
#include "testing/data_files_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

// The ANSI number of each PC colour (PC 1 is blue, ANSI 4).
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct Mode {
  const char* name;
  std::vector<std::string> env;
  SentColor::Kind kind;  // how every colour arrives
};

const Mode kModes[] = {
    // tmux passes direct colour on to a terminal with its RGB feature, and
    // COLORTERM comes from that terminal.
    {"direct colour", {"TERM=tmux-256color", "COLORTERM=truecolor"}, SentColor::Kind::Rgb},
    {"256 colours", {"TERM=tmux-256color"}, SentColor::Kind::Indexed},
    {"ZARN_COLORS=16",
     {"TERM=tmux-256color", "COLORTERM=truecolor", "ZARN_COLORS=16"},
     SentColor::Kind::Ansi},
    {"ZARN_COLORS=256",
     {"TERM=tmux-256color", "COLORTERM=24bit", "ZARN_COLORS=256"},
     SentColor::Kind::Indexed},
};

// PC colour `pc` as `kind` sends it.
SentColor sent(SentColor::Kind kind, int pc, int rgb) {
  switch (kind) {
    case SentColor::Kind::Rgb:
      return {kind, rgb};
    case SentColor::Kind::Indexed:
      return {kind, kPcPaletteIndex[pc]};
    default:
      return {SentColor::Kind::Ansi, kAnsiOfPc[pc]};
  }
}

struct Expected {
  int row;
  int col;
  int pc;
  int rgb;  // the PC's own colour
};

// The title's letters (white, yellow, brown), its name, tagline, stars,
// the lamp (brown), a tower light (blue) and a roof (red); all on black.
const Expected kTitle[] = {
    {2, 3, 15, 0xFFFFFF},  {3, 6, 14, 0xFFFF55},  {6, 3, 6, 0xAA5500},
    {8, 27, 15, 0xFFFFFF}, {9, 21, 6, 0xAA5500},  {10, 20, 8, 0x555555},
    {12, 6, 6, 0xAA5500},  {12, 34, 1, 0x0000AA}, {12, 71, 4, 0xAA0000},
};

// The ten countdown marks, colours 1 to 10, at row 4 from column 15.
const int kMarkRgb[10] = {0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                          0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55};

// Every cell has a colour of its own, so none shows in a theme's default
// colours: a black cell stays black on a light background.
void expectNoDefaultColors(const TermScreen& t) {
  int defaults = 0;
  for (int row = 1; row <= t.rows(); ++row) {
    for (int col = 1; col <= t.cols(); ++col) {
      const TermCell& c = t.at(row, col);
      const bool fg_default = c.ch != U' ' && c.fg_sent.kind == SentColor::Kind::Default;
      if ((fg_default || c.bg_sent.kind == SentColor::Kind::Default) && ++defaults <= 3) {
        ADD_FAILURE() << "default colours at " << row << "," << col;
      }
    }
  }
  EXPECT_EQ(defaults, 0) << t.text();
}

// The whole title image: its last row is drawn last (a busy terminal may
// show the top rows of a screen before the rest has arrived).
bool titleShown(const TermScreen& t) {
  return t.contains("Zarnovelle Trivia Game Vol.1") && t.at(12, 71).ch == U'▄' &&
         t.rowText(25).find("The Zarnovelle Trivia Project") != std::string::npos;
}

bool marksShown(const TermScreen& t) {
  return t.at(4, 15).ch == U'►' && t.at(4, 60).ch == U'►' && t.at(4, 64).ch == U'►';
}

bool sameCells(const TermScreen& a, const TermScreen& b) {
  for (int row = 1; row <= a.rows(); ++row) {
    for (int col = 1; col <= a.cols(); ++col) {
      const TermCell& x = a.at(row, col);
      const TermCell& y = b.at(row, col);
      if (x.ch != y.ch || !(x.fg_sent == y.fg_sent) || !(x.bg_sent == y.bg_sent)) return false;
    }
  }
  return true;
}

TEST(ColorsE2e, TitleAndCountdownInEachColorMode) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  std::optional<TermScreen> first_title;
  std::string first_marks;
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TmuxOptions options = folder.options();
    options.env = mode.env;
    options.env.push_back("LC_ALL=C.UTF-8");
    options.tmux_commands = {{"set-option", "-as", "terminal-features", ",*:RGB"}};
    TmuxSession s({kProgram}, options);
    ASSERT_TRUE(s.ok()) << s.error();

    ASSERT_TRUE(s.waitFor(titleShown)) << s.screen().text();
    const TermScreen title = s.screen();
    for (const Expected& e : kTitle) {
      const TermCell& c = title.at(e.row, e.col);
      EXPECT_EQ(c.fg, e.pc) << e.row << "," << e.col;
      EXPECT_EQ(c.fg_sent, sent(mode.kind, e.pc, e.rgb)) << e.row << "," << e.col;
      EXPECT_EQ(c.bg_sent, sent(mode.kind, 0, 0x000000)) << e.row << "," << e.col;
    }
    expectNoDefaultColors(title);

    // A whole repaint (the window too small, then large enough again) gives
    // the very same cells as the updates before it.
    s.resize(80, 24);
    ASSERT_TRUE(s.waitForText("Please enlarge the window")) << s.screen().text();
    s.resize(80, 25);
    ASSERT_TRUE(s.waitFor(titleShown)) << s.screen().text();
    EXPECT_TRUE(sameCells(s.screen(), title)) << s.screen().text();

    s.sendText(" ");
    ASSERT_TRUE(s.waitForText("(Q)uit to DOS")) << s.screen().text();
    s.sendText("p");
    ASSERT_TRUE(s.waitFor(marksShown)) << s.screen().text();
    const TermScreen board = s.screen();
    for (int mark = 1; mark <= 10; ++mark) {
      const TermCell& c = board.at(4, 5 * mark + 10);
      EXPECT_EQ(c.fg, mark) << "mark " << mark;
      EXPECT_EQ(c.fg_sent, sent(mode.kind, mark, kMarkRgb[mark - 1])) << "mark " << mark;
    }
    expectNoDefaultColors(board);

    // The glyphs are the same in every mode.
    if (!first_title) {
      first_title = title;
      first_marks = board.rowText(4);
    } else {
      EXPECT_EQ(title.text(), first_title->text());
      EXPECT_EQ(board.rowText(4), first_marks);
    }
    s.sendText("q");
    ASSERT_TRUE(s.waitForText("(Q)uit to DOS")) << s.screen().text();
    s.sendText("q");
    EXPECT_EQ(s.waitExit(), 0);
  }
}

// The background in effect for each erase (ED, EL, ECH) in `bytes`:
// "" where it is the terminal's default, else the SGR code that set it.
std::vector<std::string> eraseBackgrounds(const std::string& bytes) {
  static const std::regex csi("\x1b\\[([0-9;:?]*)([@-~])");
  std::vector<std::string> out;
  std::string bg;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), csi);
       it != std::sregex_iterator(); ++it) {
    const std::string params = (*it)[1];
    const char final = (*it)[2].str()[0];
    if (final == 'm') {
      std::vector<int> codes;
      std::string number;
      for (char c : params + ";") {
        if (c == ';' || c == ':') {
          codes.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
          number.clear();
        } else {
          number += c;
        }
      }
      for (size_t i = 0; i < codes.size(); ++i) {
        const int c = codes[i];
        if (c == 0 || c == 49) {
          bg.clear();
        } else if ((c >= 40 && c <= 47) || (c >= 100 && c <= 107)) {
          bg = std::to_string(c);
        } else if (c == 38 || c == 48) {
          const size_t n = i + 1 < codes.size() && codes[i + 1] == 2 ? 4 : 2;
          std::string code = std::to_string(c);
          for (size_t k = 1; k <= n && i + k < codes.size(); ++k) {
            code += ";" + std::to_string(codes[i + k]);
          }
          if (c == 48) bg = code;
          i += n;
        }
      }
    } else if (final == 'J' || final == 'K' || final == 'X') {
      out.push_back(bg);
    }
  }
  return out;
}

// Clearing paints the background in effect, so every clear the game makes
// (at the start and before the size notice) is made on black, under every
// TERM and mode; after the last screen the colours are reset.
TEST(ColorsE2e, EveryClearIsMadeOnBlackAndTheColorsAreResetAtTheEnd) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  const std::string dir = folder.options().working_dir;
  struct Case {
    const char* term;
    const char* colors;  // ZARN_COLORS, or "" for the terminal's own choice
    // Black as the mode sends it, and as curses does (its first clear, on
    // a blank screen, comes before any cell).
    std::vector<std::string> black;
  };
  const Case cases[] = {
      {"xterm-256color", "direct", {"48;2;0;0;0", "40"}},
      {"xterm-256color", "", {"48;5;16", "40"}},
      {"xterm-256color", "16", {"40"}},
      {"xterm", "", {"40"}},
      {"linux", "", {"40"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.colors);
    PtyChild game(
        [&] {
          if (chdir(dir.c_str()) != 0) return 2;
          unsetenv("COLORTERM");
          if (*c.colors != '\0') setenv("ZARN_COLORS", c.colors, 1);
          execl(kProgram.c_str(), "zarnovelle", static_cast<char*>(nullptr));
          return 3;
        },
        c.term);
    ASSERT_TRUE(game.ok());
    std::string out;
    ASSERT_TRUE(game.readUntilDone(5, &out, [](const std::string& s) {
      return s.find("Trivia Project") != std::string::npos;
    }));
    game.type(" ");
    ASSERT_TRUE(game.readUntilDone(5, &out, [](const std::string& s) {
      return s.find("(Q)uit to DOS") != std::string::npos;
    }));
    game.readUntilQuiet(0.3, 5, &out);
    const std::vector<std::string> erases = eraseBackgrounds(out);
    EXPECT_TRUE(std::find(erases.begin(), erases.end(), c.black.front()) != erases.end());
    for (const std::string& bg : erases) {
      EXPECT_TRUE(std::find(c.black.begin(), c.black.end(), bg) != c.black.end())
          << "a clear on \"" << bg << "\"";
    }
    out.clear();
    game.type("q");
    struct rusage usage = {};
    game.readUntilQuiet(0.3, 5, &out);
    EXPECT_EQ(game.wait(&usage), 0);
    // The last screen is printed in its colours, then they are reset.
    const size_t last_color = out.rfind(c.black.front() + "m");
    const size_t last_reset = out.rfind("\x1b[m");
    ASSERT_NE(last_reset, std::string::npos) << out;
    EXPECT_TRUE(last_color == std::string::npos || last_color < last_reset);
    EXPECT_EQ(out.find("\x1b[", out.find('m', last_reset)), out.rfind("\x1b["))
        << "only the cursor is placed after the reset";
  }
}

}  // namespace
}  // namespace zarn::e2e
