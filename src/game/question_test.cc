/*
 * Checks how a question is laid out on the screen, how the answer order is drawn and which keys
 * count as an answer. The layout and key tests play through a ScriptedGame and then read the
 * prompts, boxes and results it collected. The order test calls pickAnswerOrder directly and reads
 * answer_positions, where entry 0 is the correct answer's position. Bank picks and answer orders
 * are random, so expected texts and outcomes are derived from the state saved at a stop.
 */
#include "game/question.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>

#include "app/center.h"
#include "testing/game_test_support.h"

namespace zarn {
namespace {

TEST(CenterColumnTest, HalvesGoToTheEvenNeighbour) {
  const std::map<int, int> columns = {{67, 6}, {65, 8}, {43, 18}, {41, 20}, {0, 40},
                                      {1, 40}, {3, 38}, {28, 26}, {75, 2},  {2, 39}};
  for (auto [length, column] : columns) EXPECT_EQ(centerColumn(length), column) << length;
}

struct LayoutCase {
  int line1_length;
  int line1_column;
  int line2_length;  // 0: no second line
  int line2_column;
};

class QuestionLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(QuestionLayoutTest, QuestionAnswersBonusAndPromptInTheirPlaces) {
  const LayoutCase& param = GetParam();
  ScriptedGame game;
  for (QuestionEntry& e : game.app.bank.entries) {
    e.question_lines[0] = std::string(static_cast<size_t>(param.line1_length), 'q');
    e.question_lines[1] = std::string(static_cast<size_t>(param.line2_length), 'w');
  }
  game.plan = [](int) { return Answer::press({"q"}, 0, 0.5); };
  game.play();
  ASSERT_EQ(game.prompts.size(), 1u);
  const Screen& s = game.prompts[0].screen;
  const GameState& g = game.prompts[0].state;
  const int n = static_cast<int>(g.current_question);
  const std::string id = std::to_string(n);

  // The heading rounds half its length up, unlike centerColumn: one of 9 letters starts at 40 - 5
  // = 35, where centerColumn(9) would take 35.5 to 36.
  EXPECT_EQ(s.rowUtf8(6), composeRow({{1, "│"},
                                      {40 - (fixtureHeading(n).size() + 1) / 2, fixtureHeading(n)},
                                      {80, "│"}}));
  EXPECT_EQ(s.rowUtf8(8),
            composeRow(
                {{1, "│"}, {param.line1_column, std::string(param.line1_length, 'q')}, {80, "│"}}));
  EXPECT_EQ(s.rowUtf8(9),
            composeRow(
                {{1, "│"}, {param.line2_column, std::string(param.line2_length, 'w')}, {80, "│"}}));
  EXPECT_EQ(s.at(8, param.line1_column).attr, 0x0F);

  // Answer k on row 10 + its position, label in blue, text in red.
  const std::array<std::string, 4> answers = {"Right answer " + id, "Wrong answer " + id + "b",
                                              "Wrong answer " + id + "c",
                                              "Wrong answer " + id + "d"};
  std::set<int> rows;
  for (int k = 0; k < 4; ++k) {
    const int position = static_cast<int>(g.answer_positions[static_cast<size_t>(k)]);
    const int row = 10 + position;
    rows.insert(row);
    EXPECT_EQ(s.rowUtf8(row), composeRow({{1, "│"},
                                          {6, std::to_string(position) + ". "},
                                          {9, answers[static_cast<size_t>(k)]},
                                          {80, "│"}}));
    EXPECT_EQ(s.at(row, 6).attr, 0x01);
    EXPECT_EQ(s.at(row, 8).attr, 0x01);
    EXPECT_EQ(s.at(row, 9).attr, 0x04);
  }
  EXPECT_EQ(rows, (std::set<int>{11, 12, 13, 14}));

  // The number brings its own blanks: the label ends at column 42, column 43 is the leading blank
  // and 44 the first digit.
  EXPECT_EQ(s.rowUtf8(19), composeRow({{1, "│"}, {35, "BONUS =  100 "}, {80, "│"}}));
  EXPECT_EQ(s.at(19, 35).attr, 0x04);
  EXPECT_EQ(s.at(19, 44).attr, 0x04);
  EXPECT_EQ(s.rowUtf8(21),
            composeRow({{1, "│"}, {32, "Enter Answer (1-4)?"}, {70, "(Q)uit"}, {80, "│"}}));
  EXPECT_EQ(s.at(21, 32).attr, 0x09);
  EXPECT_EQ(s.at(21, 70).attr, 0x01);
  // Row 10 held the spinner while the entry was picked, so it must be blank again by now.
  for (int row : {7, 10, 15, 16, 17, 18, 20, 22}) {
    EXPECT_EQ(s.rowUtf8(row), composeRow({{1, "│"}, {80, "│"}})) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, QuestionLayoutTest,
                         ::testing::Values(LayoutCase{67, 6, 41, 20}, LayoutCase{65, 8, 0, 40},
                                           LayoutCase{73, 4, 43, 18}));

TEST(AnswerOrderTest, EveryOrderComesUpAndTheCorrectPositionIsFair) {
  ScriptedGame game;
  // The fixed seed makes the draws repeatable. 2400 draws over 24 orders give about 100 of each
  // order and about 600 for each correct position, well inside the limits of 500 and 700.
  game.console.randomize(7);
  std::set<std::array<float, 4>> orders;
  std::array<int, 5> correct_at{};
  for (int i = 0; i < 2400; ++i) {
    pickAnswerOrder(game.app);
    std::array<float, 4> order = game.app.game.answer_positions;
    std::array<float, 4> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::array<float, 4>{1, 2, 3, 4}));
    orders.insert(order);
    ++correct_at[static_cast<size_t>(order[0])];
  }
  EXPECT_EQ(orders.size(), 24u);
  for (int position = 1; position <= 4; ++position) {
    EXPECT_GT(correct_at[static_cast<size_t>(position)], 500) << position;
    EXPECT_LT(correct_at[static_cast<size_t>(position)], 700) << position;
  }
}

// Each game presses one digit at every question: it is right exactly where
// the correct answer stands at that digit's position.
TEST(AnswerKeyTest, OnlyTheCorrectPositionsDigitIsCorrect) {
  ScriptedGame game;
  std::map<std::pair<int, int>, int> seen;  // (digit, correct position) -> count
  for (int digit = 1; digit <= 4; ++digit) {
    const Key key(1, static_cast<char>('0' + digit));
    game.plan = [key](int) { return Answer::press({key}, 0, 0.5); };
    game.box_keys = [](int) { return std::vector<Key>{" "}; };
    game.boxes.clear();
    game.results.clear();
    // One ScriptedGame serves all four digits. boxes and results are emptied for each game but
    // prompts keeps growing, so this marks where the new game's prompts begin.
    const size_t first_prompt = game.prompts.size();
    game.play();
    ASSERT_EQ(game.results.size(), 1u);
    for (size_t i = first_prompt; i < game.prompts.size(); ++i) {
      const WaitStop& prompt = game.prompts[i];
      const int correct = static_cast<int>(prompt.state.answer_positions[0]);
      const int question = static_cast<int>(prompt.state.question_number);
      EXPECT_EQ(cellsAt(prompt.screen, 10 + correct, 9, 6), "Right ");
      // The outcome of this question: the next stop after it.
      const bool right = i + 1 < game.prompts.size()
                             ? game.prompts[i + 1].state.correct_count > prompt.state.correct_count
                             : game.results[0].state.correct_count > prompt.state.correct_count;
      EXPECT_EQ(right, digit == correct) << "question " << question;
      ++seen[{digit, correct}];
    }
  }
  for (int digit = 1; digit <= 4; ++digit) {
    int positions = 0;
    // count gives 0 or 1 here, so the sum is the number of different correct positions met, not of
    // questions.
    for (int correct = 1; correct <= 4; ++correct) positions += seen.count({digit, correct});
    EXPECT_GE(positions, 2) << digit;  // both outcomes were seen for the digit
  }
}

TEST(AnswerKeyTest, OtherKeysNeitherAnswerNorStopTheCountdown) {
  ScriptedGame game;
  // The keys for question 1 include 0 and 5, the digits just outside the valid range. Question 2
  // is quit, so exactly one box is left to inspect.
  game.plan = [](int q) {
    if (q > 1) return Answer::press({"q"}, 0, 0.5);
    return Answer::press({"0", "5", "9", "x", "Z", "\r", "\b", "\x1b", " ", scanKey(scan::kUp),
                          scanKey(scan::kLeft), scanKey(scan::kF1)},
                         0, 1.0);
  };
  game.play();
  ASSERT_EQ(game.boxes.size(), 1u);
  EXPECT_EQ(cellsAt(game.boxes[0].screen, 6, 35, 13), "TIME  EXPIRED");
  // Ten ticks use up the bonus of 100 at 10 a tick; the ignored keys must not change that count.
  EXPECT_EQ(game.boxes[0].state.tick_count, 10);
  EXPECT_EQ(game.boxes[0].state.correct_count, 0);
}

}  // namespace
}  // namespace zarn
