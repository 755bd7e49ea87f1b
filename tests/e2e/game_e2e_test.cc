// One game in a real terminal (tmux), played as a player would: reading the
// question and the answers off the screen and answering from the bank,
// through a correct answer, a wrong one and a countdown that runs out.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <thread>

#include "bank/question_bank.h"
#include "console/cp437.h"
#include "played_game.h"
#include "run_folder.h"
#include "testing/data_files_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

// The inside of the frame on a row, without the blanks around the text.
std::string inside(const TermScreen& t, int row) {
  std::string text = cellsAt(t, row, 2, 78);
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool boxShown(const TermScreen& t) {
  return cellsAt(t, 13, 50, 27) == "║    Press Any Key...     ║";
}

// The bank entry on screen: its heading on row 6, its question on rows 8-9.
const QuestionEntry* entryShown(const QuestionBank& bank, const TermScreen& t) {
  const QuestionEntry* found = nullptr;
  for (const QuestionEntry& e : bank.entries) {
    if (inside(t, 6) == e.category_heading && inside(t, 8) == e.question_lines[0] &&
        inside(t, 9) == e.question_lines[1]) {
      if (found != nullptr) return nullptr;  // not told apart by the screen
      found = &e;
    }
  }
  return found;
}

// The position (1..4) at which `answer` is shown, or 0.
int positionOf(const TermScreen& t, const std::string& answer) {
  for (int p = 1; p <= 4; ++p) {
    if (cellsAt(t, 10 + p, 6, 3) == std::to_string(p) + ". " &&
        inside(t, 10 + p).substr(3) == answer)
      return p;
  }
  return 0;
}

// Reads the number shown at a row and column (" 53 " style), or -1.
int numberAt(const TermScreen& t, int row, int col) {
  std::string text = cellsAt(t, row, col, 7);
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return -1;
  return std::atoi(text.c_str() + first);
}

// Question `n` waits for its answer.
bool promptShown(const TermScreen& t, int n) {
  return cellsAt(t, 21, 32, 19) == "Enter Answer (1-4)?" && !boxShown(t) && numberAt(t, 3, 14) == n;
}

void expectStatus(const TermScreen& t, int score, int free_misses, int question, int correct) {
  EXPECT_EQ(cellsAt(t, 2, 3, 7), "Score: ");
  EXPECT_EQ(cellsAt(t, 2, 64, 12), "Free Misses:");
  EXPECT_EQ(cellsAt(t, 3, 3, 11), "Question #:");
  EXPECT_EQ(cellsAt(t, 3, 64, 8), "Correct:");
  EXPECT_EQ(t.at(2, 3).fg, 4);
  EXPECT_EQ(numberAt(t, 2, 10), score);
  EXPECT_EQ(numberAt(t, 2, 76), free_misses);
  EXPECT_EQ(numberAt(t, 3, 14), question);
  EXPECT_EQ(numberAt(t, 3, 72), correct);
  EXPECT_EQ(t.at(2, 11).fg, 9);
}

TEST(GameE2e, ACorrectAnswerAWrongOneAndATimeout) {
  QuestionBank bank;
  fillQuestionBank(bank);
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  TmuxSession s({kProgram}, folder.options());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(passTheTitle(s));
  s.sendText("p");

  // Question 1: the board as the player first sees it, then the right key.
  ASSERT_TRUE(s.waitFor([](const TermScreen& t) { return promptShown(t, 1); }))
      << s.screen().text();
  const TermScreen first = s.screen();
  std::string line;
  for (int i = 0; i < 78; ++i) line += "═";
  EXPECT_EQ(cellsAt(first, 1, 1, 80), "╒" + line + "╕");
  EXPECT_EQ(cellsAt(first, 5, 1, 80), "╞" + line + "╡");
  EXPECT_EQ(cellsAt(first, 23, 1, 80), "╘" + line + "╛");
  EXPECT_EQ(first.at(1, 40).fg, 15);
  EXPECT_EQ(first.at(1, 40).bg, 1);
  EXPECT_EQ(first.at(12, 80).ch, U'│');
  expectStatus(first, 0, 3, 1, 0);
  std::string marks;
  for (int i = 0; i < 50; ++i) marks += "►";
  EXPECT_EQ(cellsAt(first, 4, 15, 50), marks);
  EXPECT_EQ(first.at(4, 15).fg, 1);
  EXPECT_EQ(first.at(4, 64).fg, 10);
  EXPECT_EQ(first.at(6, 2).ch, U' ');

  const QuestionEntry* entry = entryShown(bank, first);
  ASSERT_NE(entry, nullptr) << first.text();
  const int right = positionOf(first, entry->answers[0]);
  ASSERT_NE(right, 0) << first.text();
  for (int k = 1; k < 4; ++k) EXPECT_NE(positionOf(first, entry->answers[k]), 0) << k;
  EXPECT_EQ(cellsAt(first, 19, 35, 13), "BONUS =  100 ");
  s.sendText(std::to_string(right));

  ASSERT_TRUE(s.waitFor(boxShown)) << s.screen().text();
  const TermScreen correct = s.screen();
  EXPECT_EQ(inside(correct, 6), "CORRECT");
  EXPECT_EQ(cellsAt(correct, 6, 37, 7), "CORRECT");
  const int bonus = numberAt(correct, 19, 43);
  EXPECT_GE(bonus, 10);
  EXPECT_EQ(correct.at(6, 37).fg, bonus == 100 ? 1 : 4);
  if (!entry->explanation_lines[0].empty()) {
    EXPECT_EQ(inside(correct, 16), entry->explanation_lines[0]);
  }
  EXPECT_EQ(correct.at(13, 55).bg, 2);
  expectStatus(correct, 0, 3, 1, 0);  // updated by the next question
  s.sendText(" ");

  // Question 2: a wrong key.
  ASSERT_TRUE(s.waitFor([](const TermScreen& t) { return promptShown(t, 2); }))
      << s.screen().text();
  const TermScreen second = s.screen();
  expectStatus(second, bonus, 3, 2, 1);
  for (int row = 16; row <= 17; ++row) EXPECT_EQ(inside(second, row), "") << row;
  const QuestionEntry* entry2 = entryShown(bank, second);
  ASSERT_NE(entry2, nullptr) << second.text();
  const int wrong = positionOf(second, entry2->answers[2]);
  ASSERT_NE(wrong, 0);
  s.sendText(std::to_string(wrong));
  // The banner blinks: wait for a moment it is shown.
  ASSERT_TRUE(s.waitFor([](const TermScreen& t) {
    return boxShown(t) && cellsAt(t, 6, 37, 9) == "INCORRECT";
  })) << s.screen().text();
  EXPECT_EQ(s.screen().at(6, 37).fg, 4);
  EXPECT_EQ(inside(s.screen(), 16), "");  // a miss explains nothing
  s.sendText(" ");

  // Question 3: no key; the marks go from the right, the bonus falls.
  ASSERT_TRUE(s.waitFor([](const TermScreen& t) { return promptShown(t, 3); }))
      << s.screen().text();
  expectStatus(s.screen(), bonus, 2, 3, 1);
  ASSERT_TRUE(s.waitForText("BONUS =   90 ", 8)) << s.screen().text();
  EXPECT_EQ(cellsAt(s.screen(), 4, 60, 5), "     ");
  EXPECT_EQ(cellsAt(s.screen(), 4, 55, 5), "►►►►►");
  ASSERT_TRUE(s.waitFor(
      [](const TermScreen& t) { return boxShown(t) && cellsAt(t, 6, 35, 13) == "TIME  EXPIRED"; },
      20))
      << s.screen().text();
  const TermScreen expired = s.screen();
  EXPECT_EQ(cellsAt(expired, 19, 35, 13), "BONUS =   10 ");  // 0 is never shown
  EXPECT_EQ(cellsAt(expired, 4, 15, 50), std::string(50, ' '));

  // Q at the box ends the program with the board left on the terminal.
  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0);
  const TermScreen& after = s.capture();
  EXPECT_EQ(cellsAt(after, 1, 1, 80), "╒" + line + "╕");
  EXPECT_TRUE(boxShown(after)) << after.text();
  EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
}

// A window too small to show the game (a default xterm's 80 x 24) stops the
// game's time: the countdown stands still, and keys typed blind do nothing.
TEST(GameE2e, TheCountdownStandsStillWhileTheWindowIsSmall) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  TmuxSession s({kProgram}, folder.options());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(passTheTitle(s));
  s.sendText("p");
  ASSERT_TRUE(s.waitFor([](const TermScreen& t) { return promptShown(t, 1); }))
      << s.screen().text();

  s.resize(80, 24);
  ASSERT_TRUE(s.waitForText("Please enlarge the window")) << s.screen().text();
  s.sendText("q");  // would abandon the game
  // Longer than the countdown's grace of 4 seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(5000));
  s.resize(80, 25);
  ASSERT_TRUE(s.waitFor([](const TermScreen& t) { return promptShown(t, 1); }))
      << s.screen().text();
  EXPECT_EQ(cellsAt(s.screen(), 19, 35, 13), "BONUS =  100 ");
  // And the time goes on from where it stood.
  EXPECT_TRUE(s.waitForText("BONUS =   90 ", 8)) << s.screen().text();
  EXPECT_TRUE(promptShown(s.screen(), 1));

  s.sendText("q");
  ASSERT_TRUE(s.waitFor(menuDrawn)) << s.screen().text();
  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace zarn::e2e
