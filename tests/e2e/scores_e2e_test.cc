// The high-score table in a real terminal (tmux): a game lost on purpose
// with a score that gets on the table, the name typed, the file on disk
// afterwards, and the table viewer of the menu showing the new row.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "bank/question_bank.h"
#include "console/cp437.h"
#include "played_game.h"
#include "run_folder.h"
#include "testing/data_files_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

constexpr double kStepTimeout = 30;  // fanfares and slides take their time

// The table the run starts with: one quick right answer (100 points) gets
// on it at row 6.
const std::vector<TableRow> kStartTable = {
    {"Ottoline", 5000}, {"Quorix", 4000}, {"Tamsin", 3000},  {"Candle", 2000}, {"Bram", 1000},
    {"Needle", 90},     {"Mip", 70},      {"Fennimore", 50}, {"Tobin", 30},    {"Tallow", 0},
};

TEST(ScoresE2e, AQualifyingGameIsEnteredSavedAndShownByTheViewer) {
  QuestionBank bank;
  fillQuestionBank(bank);
  // The game's files and a table of our own that one quick answer enters.
  RunFolder folder(dataFiles(kHighScoreFile));
  ASSERT_TRUE(folder.ok());
  folder.write(kHighScoreFile, tableFile(kStartTable));
  TmuxSession s({kProgram}, folder.options());
  ASSERT_TRUE(s.ok()) << s.error();

  ASSERT_TRUE(passTheTitle(s));
  // One right answer, then three wrong ones: the third miss ends the game.
  playRightThenWrong(s, bank, 1, kStepTimeout);
  ASSERT_FALSE(testing::Test::HasFatalFailure());

  ASSERT_TRUE(s.waitForText("Congratulations!  You made it on the highscore list!", kStepTimeout))
      << s.screen().text();
  const TermScreen& results = s.screen();
  EXPECT_EQ(cellsAt(results, 5, 29, 3), " 4 ");
  EXPECT_EQ(cellsAt(results, 5, 53, 3), " 1 ");
  const long score = std::stol(cellsAt(results, 5, 65, 6));
  ASSERT_EQ(score, 100);  // answered well inside the grace before the countdown
  EXPECT_EQ(folder.read(kHighScoreFile), tableFile(kStartTable));

  // Part pasted (the paste and a mouse report leave only the pasted text),
  // a typing slip mended with Backspace, then Enter.
  s.sendText("E2E ");
  s.sendText("\x1b[200~Test\r\n\x1b[201~");
  s.sendText("\x1b[<0;10;5M");
  s.sendText("erxy");
  s.sendKeys({"BSpace", "BSpace"});
  s.sendKeys({"Enter"});
  ASSERT_TRUE(s.waitFor(
      [](const TermScreen& screen) {
        return screen.find("Press any key...") == std::make_pair(23, 32);
      },
      kStepTimeout))
      << s.screen().text();
  EXPECT_EQ(cellsAt(s.screen(), 8, 10, 30), "Enter Name: E2E Tester        ");

  std::vector<TableRow> expected = kStartTable;
  expected.insert(expected.begin() + 5, TableRow{"E2E Tester", static_cast<float>(score)});
  expected.pop_back();
  EXPECT_EQ(folder.read(kHighScoreFile), tableFile(expected));
  EXPECT_EQ(cellsAt(s.screen(), 16, 13, 10), "E2E Tester");
  EXPECT_EQ(cellsAt(s.screen(), 16, 63, 5), " " + std::to_string(score) + " ");

  s.sendText(" ");
  ASSERT_TRUE(s.waitFor(menuDrawn, kStepTimeout)) << s.screen().text();

  // The viewer reads the file again and shows the new row.
  s.sendText("h");
  ASSERT_TRUE(s.waitForText("Press any key...", kStepTimeout)) << s.screen().text();
  const TermScreen& viewer = s.screen();
  EXPECT_EQ(cellsAt(viewer, 5, 29, 3), " 0 ");
  EXPECT_EQ(cellsAt(viewer, 5, 65, 3), " 0 ");
  EXPECT_EQ(viewer.find("E2E Tester"), std::make_pair(16, 13));
  EXPECT_EQ(cellsAt(viewer, 16, 63, 5), " " + std::to_string(score) + " ");
  EXPECT_EQ(cellsAt(viewer, 17, 13, 6), "Needle");
  EXPECT_EQ(viewer.find("Tallow"), std::nullopt);
  EXPECT_EQ(viewer.at(16, 13).fg, 15);
  EXPECT_EQ(viewer.at(16, 11).fg, 1);
  EXPECT_EQ(viewer.at(16, 11).ch, U'│');

  s.sendText(" ");
  ASSERT_TRUE(s.waitFor(menuDrawn, kStepTimeout)) << s.screen().text();
  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(folder.read(kHighScoreFile), tableFile(expected));
}

}  // namespace
}  // namespace zarn::e2e
