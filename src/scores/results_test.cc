/*
 * Runs the results screen on a scripted console with the table file held in memory, and compares
 * what it shows with expected cells. A ResultsRig takes the table's rows, the game's counters and
 * groups of keys; a group is handed over at a wait, and the screen of that moment is kept in
 * `waits`. The tests then look at those screens, at the stored file and at `replace_count`, which
 * tells whether the table was saved.
 */
#include "scores/results.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/results_test_support.h"

namespace zarn {
namespace {

constexpr const char* kLabels = "         Questions Answered:      Questions Correct:      Score:";

// Ten rows 500 points apart, the last holding `tenth` itself: 500 gives 5000 in row 1 down to 500
// in row 10. The one argument thus sets the score a game has to beat.
std::vector<TableRow> rowsDownTo(float tenth) {
  std::vector<TableRow> rows;
  for (int r = 1; r <= 10; ++r)
    rows.push_back({"Player " + std::to_string(r), tenth + 500 * (10 - r)});
  return rows;
}

TEST(ResultsScreenTest, GameResultCells) {
  const std::vector<TableRow> rows = rowsDownTo(500);
  ResultsRig rig(rows);
  // The arguments are score, correct answers and question number. 480 stays under the tenth row's
  // 500, so name entry is skipped and the closing prompt is the single wait.
  rig.setGame(480, 12, 16);
  ASSERT_TRUE(rig.run({{" "}}));
  ASSERT_EQ(rig.waits.size(), 1u);

  ExpectedScreen expected = resultsFrame(rows);
  // Question number 16 is shown as 15 answered, and 12 correct falls in the rating band from 10 to
  // 29.
  expected.put(5, 1, kLabels, 1).put(5, 29, " 15 ", 1).put(5, 53, " 12 ", 1).put(5, 65, " 480 ", 1);
  expected.put(6, 18, "You rank a a below an average Zarnovelle fan.", 15);
  expected.put(23, 32, "Press any key...", 15);
  expected.expectMatches(rig.waits[0]);

  EXPECT_EQ(rig.files.replace_count, 0);
  EXPECT_EQ(rig.file(), tableFile(rows));
  EXPECT_EQ(rig.app.game.score, 480);
  EXPECT_EQ(rig.app.game.correct_count, 12);
  EXPECT_EQ(rig.app.game.question_number, 16);
}

TEST(ResultsScreenTest, ViewerShowsZerosBlankRatingAndTheTable) {
  ResultsRig rig;
  // A score of 0 does not beat the standard table's tenth row, 100, so the viewer goes straight to
  // the prompt.
  rig.setGame(0, 0, 0);
  ASSERT_TRUE(rig.run({{" "}}));
  ASSERT_EQ(rig.waits.size(), 1u);

  ExpectedScreen expected = resultsFrame(standardRows());
  expected.put(5, 1, kLabels, 1).put(5, 29, " 0 ", 1).put(5, 53, " 0 ", 1).put(5, 65, " 0 ", 1);
  expected.put(23, 32, "Press any key...", 15);
  expected.expectMatches(rig.waits[0]);
  EXPECT_EQ(rig.files.replace_count, 0);
}

TEST(ResultsScreenTest, ArrowKeysDoNotEndTheWait) {
  ResultsRig rig;
  int moved = 0;
  rig.console.setArrowHandler(scan::kDown, [&] { ++moved; });
  // The arrow goes to the menu's handler; the prompt waits on for "x".
  ASSERT_TRUE(rig.run({{scanKey(scan::kDown)}, {"x"}}));
  EXPECT_EQ(moved, 1);
  ASSERT_EQ(rig.waits.size(), 2u);
  // Equal cells at both waits show that the arrow drew nothing on this screen.
  EXPECT_EQ(rig.waits[1].cells(), rig.waits[0].cells());
}

TEST(ResultsScreenTest, RatingByCorrectAnswers) {
  struct Case {
    float correct;
    int column;
    const char* sentence;
  };
  // The bands are tried at their lowest and highest counts, so a limit moved by one fails here;
  // the open top band is tried at 99 and 100.
  const Case cases[] = {
      {100, 8, "!!! Excellent knowledge of Zarnovelle.  Go buy yourself a Quorix!"},
      {99, 8, "!!! Excellent knowledge of Zarnovelle.  Go buy yourself a Quorix!"},
      {98, 26, "Professional Zarnovelle fan."},
      {90, 26, "Professional Zarnovelle fan."},
      {89, 14, "You have an very impressive knowledge of Zarnovelle."},
      {75, 14, "You have an very impressive knowledge of Zarnovelle."},
      {74, 18, "You rank an above average fan of Zarnovelle."},
      {50, 18, "You rank an above average fan of Zarnovelle."},
      {49, 17, "You rank a fairly knowledgable Zarnovelle fan."},
      {30, 17, "You rank a fairly knowledgable Zarnovelle fan."},
      {29, 18, "You rank a a below an average Zarnovelle fan."},
      {10, 18, "You rank a a below an average Zarnovelle fan."},
      {9, 22, "You rank a beginner Zarnovelle fan."},
      {1, 22, "You rank a beginner Zarnovelle fan."},
      {0, 40, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.correct);
    ResultsRig rig;
    // The count alone decides, not its share of the questions answered.
    rig.setGame(0, c.correct, 101);
    ASSERT_TRUE(rig.run({{" "}}));
    ExpectedScreen row;
    row.put(6, c.column, c.sentence, 15);
    // The whole row is compared, so with 0 correct, where the sentence is empty, any rating text
    // would fail.
    EXPECT_EQ(rig.waits[0].rowUtf8(6), row.rowUtf8(6));
    EXPECT_EQ(attrForeground(rig.waits[0].at(6, c.column).attr), 15);
  }
}

TEST(ResultsScreenTest, QuestionsAnswered) {
  // The screen shows one less than the question number, 4 giving 3, but 0 has to stay 0 and not
  // turn into -1.
  const std::pair<float, const char*> cases[] = {{0, " 0 "}, {4, " 3 "}, {101, " 100 "}};
  for (const auto& [question_number, shown] : cases) {
    ResultsRig rig;
    rig.setGame(0, 0, question_number);
    ASSERT_TRUE(rig.run({{" "}}));
    ExpectedScreen row;
    row.put(5, 1, kLabels, 1).put(5, 29, shown, 1).put(5, 53, " 0 ", 1).put(5, 65, " 0 ", 1);
    EXPECT_EQ(rig.waits[0].rowUtf8(5), row.rowUtf8(5)) << question_number;
  }
}

TEST(ResultsScreenTest, OnlyAScoreAboveTheTenthRowQualifies) {
  struct Case {
    float tenth;
    float score;
    bool qualifies;
  };
  // An equal score does not qualify: with 500 in row 10, 500 fails and 501 passes.
  const Case cases[] = {
      {500, 499, false}, {500, 500, false},
      {500, 501, true},  {0, 0, false},  // the viewer with an ordinary table
      {-1, 0, true},                     // the viewer, and a tenth row below 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tenth << " " << c.score);
    const std::vector<TableRow> rows = rowsDownTo(c.tenth);
    ResultsRig rig(rows);
    rig.setGame(c.score, 0, c.score == 0 ? 0 : 5);
    // Enter ends the name entry and the save follows; then a key returns.
    if (c.qualifies) {
      ASSERT_TRUE(rig.run({typed("\r"), {" "}}));
    } else {
      ASSERT_TRUE(rig.run({{" "}}));
    }
    // With a qualifying score the first wait is name entry, before the prompt is drawn, and the
    // second is the prompt; otherwise the prompt comes first.
    const Screen& first = rig.waits[0];
    EXPECT_EQ(first.rowUtf8(7).find("Congratulations!") != std::string::npos, c.qualifies);
    EXPECT_EQ(first.rowUtf8(23).find("Press any key...") != std::string::npos, !c.qualifies);
    EXPECT_EQ(rig.waits.size(), c.qualifies ? 2u : 1u);
    EXPECT_EQ(rig.files.replace_count, c.qualifies ? 1 : 0);
  }
}

TEST(ResultsScreenTest, TableIsReadAgainAtEveryShowing) {
  ResultsRig rig;
  ASSERT_TRUE(rig.run({{" "}}));
  std::vector<TableRow> changed = standardRows();
  changed[0] = {"Changed on disk", 4321};
  // The file is swapped between two showings on one rig, so rows kept in memory from the first
  // would fail the last check.
  rig.files.files[kHighScoreFile] = tableFile(changed);
  ASSERT_TRUE(rig.run({{" "}}));
  // Both runs add to the same `waits`, so index 1 is the second showing.
  ASSERT_EQ(rig.waits.size(), 2u);
  EXPECT_EQ(rig.waits[0].rowUtf8(11), resultsFrame(standardRows()).rowUtf8(11));
  EXPECT_EQ(rig.waits[1].rowUtf8(11), resultsFrame(changed).rowUtf8(11));
}

TEST(ResultsScreenTest, UnreadableTableEndsTheRunBeforeAnythingIsDrawn) {
  std::string nineteen_lines = tableFile(standardRows());
  // Cuts off the tenth row's score with its CR LF, 7 bytes, which leaves 19 of the 20 lines that
  // ten names and ten scores take.
  nineteen_lines.resize(nineteen_lines.size() - std::string(" 100 \r\n").size());
  struct Case {
    const char* what;
    std::optional<std::string> file;  // nullopt: no file at all
    int code;
  };
  const Case cases[] = {
      {"missing", std::nullopt, 53},
      {"empty", std::string(), 62},
      {"nineteen lines", nineteen_lines, 62},
      {"no CR LF at all", std::string("one line"), 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultsRig rig;
    if (c.file) {
      rig.files.files[kHighScoreFile] = *c.file;
    } else {
      // The rig starts out with a table file, so the missing case has to remove it.
      rig.files.files.erase(kHighScoreFile);
    }
    rig.console.setColor(14, 0);
    rig.console.locate(12, 30);
    rig.console.printText("still here");
    // This has to be a copy taken before the run: a clear or a print ahead of the failure would
    // then show up as a changed cell.
    const Screen before = rig.console.screen();
    EXPECT_EQ(rig.failureOf({{" "}}), c.code);
    EXPECT_EQ(rig.console.screen().cells(), before.cells());
    EXPECT_TRUE(rig.waits.empty());
    EXPECT_EQ(rig.files.replace_count, 0);
  }
}

}  // namespace
}  // namespace zarn
