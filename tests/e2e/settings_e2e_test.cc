// The player's settings in a real terminal: a slower pace read off the
// countdown as it runs, and high contrast read back cell by cell against
// the same screens in the PC's colours, in direct colour and in the
// 256-colour cube.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/palette.h"
#include "console/terminal/terminal_colors.h"
#include "played_game.h"
#include "run_folder.h"
#include "testing/data_files_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

using Clock = std::chrono::steady_clock;

bool promptShown(const TermScreen& t) {
  return cellsAt(t, 21, 32, 19) == "Enter Answer (1-4)?" &&
         cellsAt(t, 13, 50, 27) != "║    Press Any Key...     ║";
}

// At pace 2 the bonus holds 8 s, not 4: still 100 well after 4 s, 90 at
// about 8 s. (Seen from outside: the prompt is seen a little after it
// comes, the tick a little after it falls, so the bounds are loose; a busy
// machine only makes the tick look later.)
TEST(SettingsE2e, AtPaceTwoTheFirstTickComesAtEightSeconds) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  TmuxSession s({kProgram, "--pace", "2"}, folder.options());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(passTheTitle(s));
  s.sendText("p");
  ASSERT_TRUE(s.waitFor(promptShown)) << s.screen().text();
  const Clock::time_point prompt = Clock::now();
  EXPECT_EQ(cellsAt(s.screen(), 19, 35, 13), "BONUS =  100 ");

  std::this_thread::sleep_until(prompt + std::chrono::milliseconds(5500));
  EXPECT_EQ(cellsAt(s.capture(), 19, 35, 13), "BONUS =  100 ") << "past the PC's 4 s";
  EXPECT_EQ(cellsAt(s.screen(), 4, 60, 5), "►►►►►");

  ASSERT_TRUE(s.waitForText("BONUS =   90 ", 15)) << s.screen().text();
  const double tick = std::chrono::duration<double>(Clock::now() - prompt).count();
  EXPECT_GE(tick, 7.5);
  EXPECT_LT(tick, 11.0);
  EXPECT_EQ(cellsAt(s.screen(), 4, 60, 5), "     ");

  s.sendText("q");
  ASSERT_TRUE(s.waitFor(menuDrawn)) << s.screen().text();
  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0);
}

struct Mode {
  const char* name;
  std::vector<std::string> env;
  SentColor::Kind kind;
};

// What PC colour `pc` is sent as in high contrast.
SentColor highContrast(SentColor::Kind kind, bool background, int pc) {
  if (kind == SentColor::Kind::Rgb) {
    const Rgb c = shownRgb(Contrast::High, background, pc);
    return {kind, c.r << 16 | c.g << 8 | c.b};
  }
  return {kind, nearestPaletteIndex(Contrast::High, background, pc)};
}

// Every cell of `high` against the same cell of `pc` (the same screen in
// the PC's colours, read back as PC numbers): its background, and the
// foreground of every glyph shown in both, in high contrast's colours.
// Only the rows [from, to] are compared.
void expectHighContrast(const TermScreen& pc, const TermScreen& high, SentColor::Kind kind,
                        const char* screen, int from = 1, int to = 25) {
  int wrong = 0;
  for (int row = from; row <= to; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const TermCell& p = pc.at(row, col);
      const TermCell& h = high.at(row, col);
      ASSERT_GE(p.bg, 0) << screen << " " << row << "," << col;
      bool ok = h.bg_sent == highContrast(kind, true, p.bg);
      if (p.ch != U' ' && h.ch != U' ') {
        ASSERT_GE(p.fg, 0) << screen << " " << row << "," << col;
        ok = ok && h.fg_sent == highContrast(kind, false, p.fg) && h.ch == p.ch;
      }
      if (!ok && ++wrong <= 3) {
        ADD_FAILURE() << screen << " " << row << "," << col << ": PC " << p.fg << " on " << p.bg;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << screen << "\n" << high.text();
}

// The same keys to two runs, one in the PC's colours and one with
// --contrast high, each screen compared once both show it whole.
TEST(SettingsE2e, HighContrastCellByCellInDirectColourAndTheCube) {
  const Mode modes[] = {
      {"direct colour", {"TERM=tmux-256color", "COLORTERM=truecolor"}, SentColor::Kind::Rgb},
      {"256 colours", {"TERM=tmux-256color"}, SentColor::Kind::Indexed},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    RunFolder folder(dataFiles());
    ASSERT_TRUE(folder.ok());
    TmuxOptions options = folder.options();
    options.env = mode.env;
    options.env.push_back("LC_ALL=C.UTF-8");
    options.tmux_commands = {{"set-option", "-as", "terminal-features", ",*:RGB"}};
    TmuxSession pc({kProgram}, options);
    TmuxSession high({kProgram, "--contrast=high"}, options);
    ASSERT_TRUE(pc.ok()) << pc.error();
    ASSERT_TRUE(high.ok()) << high.error();
    auto both = [&](const std::function<bool(const TermScreen&)>& shown) {
      return pc.waitFor(shown, 15) && high.waitFor(shown, 15);
    };
    auto press = [&](const char* key) {
      pc.sendText(key);
      high.sendText(key);
    };

    // The title with its prompt (the whole image drawn by then).
    ASSERT_TRUE(both([](const TermScreen& t) { return t.contains("Press any key..."); }))
        << high.screen().text();
    expectHighContrast(pc.screen(), high.screen(), mode.kind, "title");
    press(" ");
    ASSERT_TRUE(both(menuDrawn)) << high.screen().text();
    expectHighContrast(pc.screen(), high.screen(), mode.kind, "menu");
    press("i");
    // The instructions' last row is drawn last.
    ASSERT_TRUE(both([](const TermScreen& t) {
      return t.contains("Press any key to return to the main menu");
    })) << high.screen().text();
    expectHighContrast(pc.screen(), high.screen(), mode.kind, "instructions");
    press(" ");
    ASSERT_TRUE(both(menuDrawn));
    press("h");
    ASSERT_TRUE(both([](const TermScreen& t) { return t.contains("Press any key..."); }))
        << high.screen().text();
    expectHighContrast(pc.screen(), high.screen(), mode.kind, "high scores");
    press(" ");
    ASSERT_TRUE(both(menuDrawn));
    // A question: the board, the status area, the marks, the labels, the
    // bonus and the prompt; the question itself differs between the runs.
    press("p");
    ASSERT_TRUE(both(promptShown)) << high.screen().text();
    expectHighContrast(pc.screen(), high.screen(), mode.kind, "board", 1, 5);
    expectHighContrast(pc.screen(), high.screen(), mode.kind, "prompt", 19, 23);
    for (int row = 11; row <= 14; ++row) {
      EXPECT_EQ(high.screen().at(row, 6).fg_sent, highContrast(mode.kind, false, 1)) << row;
      EXPECT_EQ(high.screen().at(row, 9).fg_sent, highContrast(mode.kind, false, 4)) << row;
    }
    press("q");
    ASSERT_TRUE(both(menuDrawn));
    press("q");
    EXPECT_EQ(pc.waitExit(), 0);
    EXPECT_EQ(high.waitExit(), 0);
  }
}

}  // namespace
}  // namespace zarn::e2e
