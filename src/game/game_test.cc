#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "testing/game_test_support.h"

namespace zarn {
namespace {

TEST(GameTest, AllHundredAnsweredEndsWithCongratulationsThenResults) {
  ScriptedGame game;
  game.plan = [](int) { return Answer::correct(0, 0.2); };
  game.congratulation_keys = {"Q"};  // continues like any other key
  ASSERT_TRUE(game.play().returned);

  ASSERT_EQ(game.prompts.size(), 100u);
  ASSERT_EQ(game.boxes.size(), 100u);
  std::set<float> picked(game.app.game.drawn_questions.begin(),
                         game.app.game.drawn_questions.end());
  EXPECT_EQ(picked.size(), 100u);
  EXPECT_EQ(*picked.begin(), 1);
  EXPECT_EQ(*picked.rbegin(), 100);

  // A free miss at the 10th, 20th ... 90th correct answer, none at the 100th.
  for (int k = 1; k <= 100; ++k) {
    const Stop& box = game.boxes[static_cast<size_t>(k - 1)];
    const bool award = k % 10 == 0 && k <= 90;
    EXPECT_EQ(box.state.free_misses, 3 + std::min(k, 90) / 10) << k;
    EXPECT_EQ(cellsAt(box.screen, 11, 59, 9), award ? "FREE MISS" : "         ") << k;
  }

  // Question 101: the status area, one spinner frame under the box, the box.
  ASSERT_EQ(game.congratulations.size(), 1u);
  const Stop& done = game.congratulations[0];
  EXPECT_EQ(done.state.question_number, 101);
  EXPECT_EQ(cellsAt(done.screen, 3, 14, 5), " 101 ");
  EXPECT_EQ(cellsAt(done.screen, 2, 10, 7), " 10000 ");
  EXPECT_EQ(cellsAt(done.screen, 2, 76, 4), " 12 ");
  EXPECT_EQ(cellsAt(done.screen, 3, 72, 5), " 100 ");
  EXPECT_EQ(cellsAt(done.screen, 11, 15, 18), "║ Congratulations.");

  ASSERT_EQ(game.results.size(), 1u);
  const GameState& end = game.results[0].state;
  EXPECT_EQ(end.question_number, 101);  // 100 answered
  EXPECT_EQ(end.correct_count, 100);
  EXPECT_EQ(end.score, 10000);
  EXPECT_EQ(end.free_misses, 12);
  EXPECT_EQ(cellsAt(game.results[0].screen, 1, 15, 1), "█");  // the results banner

  // No question waited deeper in the stack than the first.
  for (const WaitStop& p : game.prompts) EXPECT_EQ(p.stack_marker, game.prompts[0].stack_marker);
}

// Games end in turn at the menu (Q), at the results (three misses) and
// after a free miss was used; each starts afresh and none deepens the stack.
TEST(GameTest, AThousandGamesUseTheStackOfOne) {
  ScriptedGame game;
  game.log_waits = false;
  int kind = 0;
  game.plan = [&kind](int q) {
    if (kind == 0) return Answer::press({"Q"}, 0, 0.1);
    if (kind == 1) return Answer::wrong(0, 0.1);
    return q == 1 ? Answer::wrong(0, 0.1) : Answer::press({"q"}, 0, 0.1);
  };
  for (int i = 0; i < 1000; ++i) {
    kind = i % 3;
    ASSERT_TRUE(game.play().returned) << i;
  }
  EXPECT_EQ(game.results.size(), 333u);
  const std::uintptr_t first = game.prompts[0].stack_marker;
  int first_questions = 0;
  for (const WaitStop& p : game.prompts) {
    ASSERT_EQ(p.stack_marker, first) << "game " << p.game;
    if (p.state.question_number == 1) {
      ++first_questions;
      EXPECT_EQ(p.state.score, 0);
      EXPECT_EQ(p.state.correct_count, 0);
      EXPECT_EQ(p.state.free_misses, 3);
    }
  }
  EXPECT_EQ(first_questions, 1000);
}

}  // namespace
}  // namespace zarn
