#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/heading.h"
#include "game/outcome.h"
#include "game/question.h"
#include "game/question_pick.h"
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

// A pack of fewer than 100 entries: each asked once, then the box after its
// last, and the results of the pack's own table.
TEST(GameTest, ASmallPackEndsWithCongratulationsAfterItsLastEntry) {
  for (const int size : {1, 3, 99}) {
    SCOPED_TRACE(size);
    ScriptedGame game;
    game.app.bank.entries.resize(static_cast<size_t>(size));
    game.app.pack_id = "small";
    game.files.files["pack-small.sys"] = unbeatableHighScores();
    game.plan = [](int) { return Answer::correct(0, 0.2); };
    ASSERT_TRUE(game.play().returned);
    ASSERT_EQ(game.prompts.size(), static_cast<size_t>(size));
    std::set<float> picked(game.app.game.drawn_questions.begin(),
                           game.app.game.drawn_questions.begin() + size);
    EXPECT_EQ(picked.size(), static_cast<size_t>(size));
    EXPECT_EQ(*picked.rbegin(), static_cast<float>(size));
    ASSERT_EQ(game.congratulations.size(), 1u);
    EXPECT_EQ(game.congratulations[0].state.question_number, size + 1);
    EXPECT_EQ(cellsAt(game.congratulations[0].screen, 11, 15, 18), "║ Congratulations.");
    ASSERT_EQ(game.results.size(), 1u);
    const std::string answered = numberText(static_cast<float>(size));
    EXPECT_EQ(cellsAt(game.results[0].screen, 5, 29, static_cast<int>(answered.size())), answered);
  }
}

// A pack of more than 100: a game asks 100 of them, drawn from them all.
TEST(GameTest, ABigPackAsksAHundredOfItsEntries) {
  ScriptedGame game;
  for (int n = 101; n <= 10000; ++n) game.app.bank.entries.push_back(fixtureEntry(n % 100 + 1));
  game.app.pack_id = "big";
  game.files.files["pack-big.sys"] = unbeatableHighScores();
  game.plan = [](int) { return Answer::correct(0, 0.2); };
  ASSERT_TRUE(game.play().returned);
  EXPECT_EQ(game.prompts.size(), 100u);
  ASSERT_EQ(game.congratulations.size(), 1u);
  EXPECT_EQ(game.congratulations[0].state.question_number, 101);
  const std::set<float> picked(game.app.game.drawn_questions.begin(),
                               game.app.game.drawn_questions.end());
  EXPECT_EQ(picked.size(), 100u);
  EXPECT_GE(*picked.begin(), 1);
  EXPECT_LE(*picked.rbegin(), 10000);
  // Out of 10,000, a hundred picks from the first hundred alone would be
  // the old draw.
  EXPECT_GT(*picked.rbegin(), 100);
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

// The prints of a heading's slide (two copies a pass), its wipe (two spaces
// a pass) and its rest, for a heading of n characters.
int headingPrints(int n) { return (n % 2 == 0 ? 76 : 75) - n + 2 * (39 - (n + 1) / 2) + 1; }

// Only the animations wait the print pace: each part of a question cycle
// runs once without a pace and once with one, through its waits for a key
// (a key that means nothing to it, or the box's key) to its end or its
// second wait. What the pace added is the pace times its steps, the first
// step of all waiting for nothing before it; a part that is no animation
// takes not a moment longer.
TEST(GamePaceTest, OnlyTheStepsOfTheAnimationsWait) {
  struct Case {
    const char* what;
    std::function<void(App&)> run;
    std::function<int(const App&)> waiting_steps;
  };
  auto steps = [](int n) { return [n](const App&) { return n; }; };
  const std::vector<Case> cases = {
      // 1 + 2 * 39 top, 2 corners, 2 * 22 sides, 4 corners, 4 * 39 lines
      {"the frame growing", drawBoard, steps(284)},
      // "One Moment... /", then the line cleared
      {"the spinner", [](App& app) { drawNextQuestion(app); }, steps(1)},
      {"a 7-character heading", [](App& app) { slideInHeading(app, "ABCDEFG"); },
       steps(headingPrints(7) - 1)},
      // The status area and the marks at once, then the spinner, the heading
      // a step after its clearing, and the question at once.
      {"a question cycle's start", [](App& app) { beginQuestion(app); },
       [](const App& app) {
         const int n = static_cast<int>(
             app.bank.entry(static_cast<int>(app.game.current_question)).category_heading.size());
         return 1 + headingPrints(n);
       }},
      {"the question, its answers and prompt", [](App& app) { presentQuestion(app); }, steps(0)},
      // 35 passes of four prints, then the explanations, the box and the
      // cleared play area at once
      {"a correct answer", [](App& app) { answerCorrect(app); }, steps(139)},
      {"a miss", [](App& app) { answerMissed(app, OutcomeKind::Incorrect); }, steps(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double elapsed[2] = {};
    int expected = -1;
    for (int paced = 0; paced <= 1; ++paced) {
      ScriptedGame game;
      game.platform.setPrintPace(paced ? 0.001 : 0);
      // The first question of a game, as drawBoard leaves it.
      game.app.game.question_number = 1;
      game.app.game.free_misses = 3;
      game.app.game.current_question = 2;
      game.app.game.bonus = 100;
      int waits = 0;
      game.platform.onInputWait([&waits](HeadlessPlatform& p) {
        if (++waits == 2) throw ScriptEnded{p.now()};
        p.typeWhenWaiting(" ");
      });
      try {
        c.run(game.app);
      } catch (const ScriptEnded&) {
      }
      elapsed[paced] = game.platform.now();
      if (paced) expected = c.waiting_steps(game.app);
    }
    EXPECT_NEAR(elapsed[1] - elapsed[0], expected * 0.001, 1e-9);
  }
}

}  // namespace
}  // namespace zarn
