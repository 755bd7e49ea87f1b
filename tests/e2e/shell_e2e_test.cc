// The program itself in a real terminal (tmux): the error report that a
// missing setting leaves behind, the main menu after the title, and keys
// beyond letters at both.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "errors/error_screen.h"
#include "run_folder.h"
#include "testing/data_files_test_support.h"
#include "testing/menu_layout_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

TEST(ShellE2e, AMissingSettingLeavesTheReportOnTheTerminal) {
  RunFolder folder(dataFiles(kDisplayModeFile));
  ASSERT_TRUE(folder.ok());
  TmuxSession s({kProgram}, folder.options());
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s.waitExit(), 0);

  const TermScreen& after = s.capture();
  const std::vector<std::string> rows = {
      "An Error has been found!",
      "",
      "Error:  53",
      "Error Line:  0",
      "",
      "You do not have all the files needed to run this program.  Please do",
      "not distribute this program.  To recieve a proper version send the",
      "the author $1.00 disk fee + $1.00 postage and handling.  At the following",
      "address.",
      "",
      kContactLines[0],
      kContactLines[1],
      kContactLines[2],
      kContactLines[3],
  };
  for (int row = 1; row <= 25; ++row) {
    const size_t i = static_cast<size_t>(row - 1);
    EXPECT_EQ(after.rowText(row), i < rows.size() ? rows[i] : "") << "row " << row << "\n"
                                                                  << after.text();
  }
  EXPECT_EQ(after.at(1, 1).fg, 1);
  EXPECT_EQ(after.at(1, 1).bg, 0);
  EXPECT_EQ(after.at(14, 1).fg, 1);
  EXPECT_EQ(s.cursor(), std::make_pair(15, 1));
  EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
}

// The menu is drawn once row 1 and the band under the box are crosses.
bool menuDrawn(const TermScreen& screen) {
  return screen.rowText(1) == menulayout::repeat("┼", 80) && screen.at(17, 50).ch == U'┼' &&
         screen.at(8, 24).ch == U'>';
}

TEST(ShellE2e, TheMenuAfterTheTitleMatchesItsLayout) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  TmuxSession s({kProgram}, folder.options());
  ASSERT_TRUE(s.ok()) << s.error();
  // The title with its prompt, 5 seconds in; then Q, which the menu never
  // sees.
  ASSERT_TRUE(s.waitForText("Press any key...", 15)) << s.screen().text();
  EXPECT_FALSE(menuDrawn(s.screen()));
  s.sendText("q");
  ASSERT_TRUE(s.waitFor(menuDrawn)) << s.screen().text();

  const TermScreen& menu = s.capture();
  const std::vector<menulayout::Expected> grid = menulayout::grid();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
      const menulayout::Expected& e = menulayout::at(grid, row, col);
      const TermCell& cell = menu.at(row, col);
      EXPECT_EQ(cell.ch, e.ch);
      if (e.fg < 0) continue;  // the blank row: no colour to see
      EXPECT_EQ(cell.fg, e.fg);
      EXPECT_EQ(cell.bg, e.bg);
      EXPECT_FALSE(cell.blink);
    }
  }

  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
}

// The row of the menu's selection: the one that shows ">".
int selectedRow(const TermScreen& screen) {
  for (int row = 8; row <= 11; ++row) {
    if (screen.at(row, 24).ch == U'>') return row;
  }
  return 0;
}

// Alt and function keys are keys like any other: they end the title's wait,
// and the menu has no use for them. An arrow right after Ctrl-Z and fg is
// an arrow.
TEST(ShellE2e, AltAndFunctionKeysAndAnArrowAfterFg) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  struct Way {
    const char* key;
    bool before_prompt;
  };
  for (Way way : {Way{"M-q", false}, Way{"F12", false}, Way{"F11", true}}) {
    SCOPED_TRACE(way.key);
    TmuxSession s({kProgram}, folder.options());
    ASSERT_TRUE(s.ok()) << s.error();
    if (way.before_prompt) {
      // The title image is up, its prompt not yet.
      ASSERT_TRUE(s.waitFor(
          [](const TermScreen& t) {
            return t.text().find_first_not_of(" \n") != std::string::npos;
          },
          15));
      EXPECT_FALSE(s.screen().contains("Press any key..."));
    } else {
      ASSERT_TRUE(s.waitForText("Press any key...", 15)) << s.screen().text();
    }
    s.sendKeys({way.key});
    ASSERT_TRUE(s.waitFor(menuDrawn)) << s.screen().text();
    // Alt with the menu's letters (play, instructions, high scores, quit):
    // none of them acts.
    s.sendKeys({"M-p", "M-i", "M-h", "M-q", "M-P", "M-Q"});
    s.sendKeys({"Down"});
    ASSERT_TRUE(s.waitFor([](const TermScreen& t) { return selectedRow(t) == 9; }))
        << s.screen().text();
    EXPECT_FALSE(s.waitExit(0.5)) << "an Alt key acted as its letter";

    s.sendKeys({"C-z"});
    ASSERT_TRUE(s.waitFor([](const TermScreen& t) { return selectedRow(t) == 0; }))
        << s.screen().text();
    s.signalJob(SIGCONT);
    ASSERT_TRUE(s.waitFor([](const TermScreen& t) { return selectedRow(t) == 9; }))
        << s.screen().text();
    s.sendKeys({"Up"});
    EXPECT_TRUE(s.waitFor([](const TermScreen& t) { return selectedRow(t) == 8; }))
        << s.screen().text();
    s.sendText("q");
    EXPECT_EQ(s.waitExit(), 0);
    EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
  }
}

}  // namespace
}  // namespace zarn::e2e
