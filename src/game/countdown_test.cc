#include "game/countdown.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/print.h"
#include "game/board.h"
#include "game/outcome.h"
#include "testing/game_test_support.h"

namespace zarn {
namespace {

constexpr double kTick = 1 / kTicksPerSecond;

// The tones of the countdown ticks (780 to 1230 Hz) among all tones.
std::vector<Tone> tickTones(const std::vector<Tone>& tones) {
  std::vector<Tone> ticks;
  for (const Tone& t : tones) {
    if (t.hz >= 780 && t.hz <= 1230 && static_cast<int>(t.hz - 780) % 50 == 0 &&
        t.duration == kTick) {
      ticks.push_back(t);
    }
  }
  return ticks;
}

class CountdownTimelineTest : public ::testing::TestWithParam<double> {};

// With a print pace too: the ticks keep their schedule however long the
// drawing takes.
TEST_P(CountdownTimelineTest, TenTicksFromFourSecondsThenTimeExpires) {
  ScriptedGame game;
  game.platform.setPrintPace(GetParam());
  game.plan = [](int q) { return q == 1 ? Answer::none() : Answer::press({"q"}, 0, 0.5); };
  ASSERT_TRUE(game.play().returned);

  // The wait sleeps at the prompt and after each of the first nine ticks.
  const std::vector<WaitStop> waits = game.waitsOf(1);
  ASSERT_EQ(waits.size(), 10u);
  const double prompt = waits[0].time;
  std::string marks;
  for (int k = 0; k < 10; ++k) {
    const WaitStop& w = waits[static_cast<size_t>(k)];
    EXPECT_EQ(w.state.tick_count, k);
    EXPECT_DOUBLE_EQ(w.time - prompt, k == 0 ? 0 : 3 + k) << k;
    // Marks 1 .. 10 - k remain in their colours; the others are blank.
    for (int mark = 1; mark <= 10; ++mark) {
      const int col = 5 * mark + 10;
      const bool shown = mark <= 10 - k;
      EXPECT_EQ(cellsAt(w.screen, 4, col, 5), shown ? "►►►►►" : "     ") << k << " " << mark;
      EXPECT_EQ(foregroundAt(w.screen, 4, col), shown ? mark : 4) << k << " " << mark;
    }
    const std::string bonus = k == 0 ? " 100 " : "  " + std::to_string(100 - 10 * k) + " ";
    EXPECT_EQ(cellsAt(w.screen, 19, 35, 13), "BONUS = " + bonus) << k;
  }

  const std::vector<Tone> ticks = tickTones(game.platform.tones());
  ASSERT_EQ(ticks.size(), 10u);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(ticks[static_cast<size_t>(k - 1)].hz, 780 + 50 * (k - 1));
    EXPECT_DOUBLE_EQ(ticks[static_cast<size_t>(k - 1)].start - prompt, 3 + k);
  }

  // The tenth tick ends the question: the last mark gone, the bonus 0 never
  // shown, "TIME  EXPIRED" and one free miss less.
  ASSERT_EQ(game.boxes.size(), 1u);
  const Stop& box = game.boxes[0];
  EXPECT_EQ(cellsAt(box.screen, 4, 15, 50), std::string(50, ' '));
  EXPECT_EQ(cellsAt(box.screen, 19, 35, 13), "BONUS =   10 ");
  EXPECT_EQ(cellsAt(box.screen, 6, 16, 42), "                   TIME  EXPIRED          ");
  EXPECT_EQ(box.state.bonus, 0);
  EXPECT_EQ(box.state.free_misses, 2);
  EXPECT_EQ(box.state.score, 0);
  // The miss sweep follows the last tick's tone without a gap.
  const std::vector<Tone>& tones = game.platform.tones();
  for (size_t i = 0; i + 1 < tones.size(); ++i) {
    if (tones[i].hz == 1230) {
      EXPECT_EQ(tones[i + 1].hz, 1000);
      EXPECT_DOUBLE_EQ(tones[i + 1].start, tones[i].start + kTick);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, CountdownTimelineTest, ::testing::Values(0.0, 0.003));

// A key that arrives just when a tick falls due comes after it: it earns the
// bonus the tick left. (With the tenth tick, see below.)
struct RaceCase {
  const char* name;
  int after_tick;
  double delay;
  float score;
  float tick_count;
  bool expired;
};

class CountdownRaceTest : public ::testing::TestWithParam<RaceCase> {};

TEST_P(CountdownRaceTest, KeyAgainstTick) {
  const RaceCase& param = GetParam();
  ScriptedGame game;
  game.plan = [&](int q) {
    return q == 1 ? Answer::correct(param.after_tick, param.delay) : Answer::press({"q"}, 0, 0.5);
  };
  ASSERT_TRUE(game.play().returned);
  // The box waited for a key of its own: the answer key was not left over.
  ASSERT_EQ(game.boxes.size(), 1u);
  const Stop& box = game.boxes[0];
  EXPECT_EQ(box.state.score, param.score);
  EXPECT_EQ(box.state.tick_count, param.tick_count);
  EXPECT_EQ(box.state.free_misses, param.expired ? 2 : 3);
  EXPECT_EQ(cellsAt(box.screen, 6, param.expired ? 35 : 37, param.expired ? 13 : 7),
            param.expired ? "TIME  EXPIRED" : "CORRECT");
  EXPECT_EQ(tickTones(game.platform.tones()).size(), param.tick_count);
  EXPECT_EQ(game.prompts.size(), 2u);  // the next question had its own wait
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CountdownRaceTest,
    ::testing::Values(RaceCase{"JustBeforeTheFirstTick", 0, 3.999, 100, 0, false},
                      RaceCase{"WithTheFirstTick", 0, 4.0, 90, 1, false},
                      RaceCase{"WithTheFifthTick", 4, 1.0, 50, 5, false},
                      RaceCase{"JustBeforeTheTenthTick", 9, 0.999, 10, 9, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A tick can fall due after the key was read and before the outcome's first
// action (a busy machine): it runs inside the outcome's disarming, first.
struct LateTickCase {
  const char* name;
  bool correct_key;
  float ticks_before;  // ticks already passed when the key was read
  float score;
  const char* banner;  // at row 6, from column 16
};

class LateTickTest : public ::testing::TestWithParam<LateTickCase> {};

TEST_P(LateTickTest, RunsBeforeTheOutcome) {
  const LateTickCase& param = GetParam();
  ScriptedGame game;
  App& app = game.app;
  drawBoard(app);
  GameState& g = app.game;
  g.current_question = 1;
  g.tick_count = param.ticks_before;
  g.bonus = 100 - 10 * param.ticks_before;
  g.time_expired = false;
  app.console.setColor(1, 0);  // as the prompt leaves it
  armCountdown(app);
  // Time passes while the program is busy, with no console operation.
  std::vector<Key> none;
  game.platform.waitInput(game.platform.now() + (param.ticks_before == 0 ? 4 : 1), false, none);

  const CycleEnd end =
      param.correct_key ? answerCorrect(app) : answerMissed(app, OutcomeKind::Incorrect);

  EXPECT_EQ(end, CycleEnd::NextQuestion);
  EXPECT_EQ(g.tick_count, param.ticks_before + 1);
  EXPECT_EQ(g.score, param.score);
  EXPECT_EQ(g.question_number, 2);
  ASSERT_EQ(game.boxes.size(), 1u);
  const Screen& s = game.boxes[0].screen;
  EXPECT_EQ(s.rowBytes(6).substr(15, 42), param.banner);
  if (param.score > 0) {
    EXPECT_EQ(foregroundAt(s, 6, 37), 4);  // red: a tick came
  }
  const std::vector<Tone>& tones = game.platform.tones();
  ASSERT_FALSE(tones.empty());
  EXPECT_EQ(tones[0].hz, 780 + 50 * param.ticks_before);  // the tick's tone first
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, LateTickTest,
    ::testing::Values(LateTickCase{"CorrectKeyEarnsTheLowerBonus", true, 0, 90,
                                   "                     CORRECT              "},
                      LateTickCase{"CorrectKeyAfterTheTenthTickIsAMiss", true, 9, 0,
                                   "                   TIME  EXPIRED          "},
                      LateTickCase{"WrongKeyAfterTheTenthTickIsTimeExpired", false, 9, 0,
                                   "                   TIME  EXPIRED          "},
                      LateTickCase{"WrongKeyStaysWrong", false, 3, 0,
                                   "                     INCORRECT            "}),
    [](const auto& info) { return std::string(info.param.name); });

// A slower pace stretches the hold and every step of the fall by its
// factor: tick k at (3 + k) times the factor after the prompt, the tenth
// (the end of the question) at 13 times it, 130 s at pace 10. The screens
// and tones are those of the PC's pace.
class CountdownPaceTest : public ::testing::TestWithParam<int> {};

TEST_P(CountdownPaceTest, EveryWaitStretchesByTheFactor) {
  const int factor = GetParam();
  auto play = [](Pace pace) {
    auto game = std::make_unique<ScriptedGame>();
    game->app.pace = pace;
    game->plan = [](int q) { return q == 1 ? Answer::none() : Answer::press({"q"}, 0, 0.5); };
    EXPECT_TRUE(game->play().returned);
    return game;
  };
  const auto pc = play(Pace{1});
  const auto slow = play(Pace{factor});

  const std::vector<WaitStop> waits = slow->waitsOf(1);
  const std::vector<WaitStop> pc_waits = pc->waitsOf(1);
  ASSERT_EQ(waits.size(), 10u);
  ASSERT_EQ(pc_waits.size(), 10u);
  const double prompt = waits[0].time;
  for (size_t k = 0; k < waits.size(); ++k) {
    EXPECT_DOUBLE_EQ(waits[k].time - prompt, k == 0 ? 0 : (3.0 + k) * factor) << k;
    EXPECT_TRUE(sameScreen(waits[k].screen, pc_waits[k].screen)) << k;
  }
  const std::vector<Tone> ticks = tickTones(slow->platform.tones());
  ASSERT_EQ(ticks.size(), 10u);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(ticks[static_cast<size_t>(k - 1)].hz, 780 + 50 * (k - 1));
    EXPECT_DOUBLE_EQ(ticks[static_cast<size_t>(k - 1)].start - prompt, (3.0 + k) * factor);
  }
  EXPECT_DOUBLE_EQ(ticks.back().start - prompt, 13.0 * factor) << "the question expires";
  ASSERT_EQ(slow->boxes.size(), 1u);
  EXPECT_TRUE(sameScreen(slow->boxes[0].screen, pc->boxes[0].screen));
  EXPECT_EQ(slow->boxes[0].state.free_misses, 2);
  // Every tone of the question, its tick tones and the miss sweep, as at
  // the PC's pace.
  ASSERT_EQ(slow->platform.tones().size(), pc->platform.tones().size());
  for (size_t i = 0; i < pc->platform.tones().size(); ++i) {
    EXPECT_EQ(slow->platform.tones()[i].hz, pc->platform.tones()[i].hz) << i;
    EXPECT_EQ(slow->platform.tones()[i].duration, pc->platform.tones()[i].duration) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, CountdownPaceTest, ::testing::Values(2, 4, 10));

// A key just before a stretched tick earns the bonus before it; a key with
// the tick comes after it.
struct PacedRaceCase {
  const char* name;
  int factor;
  int after_tick;
  double delay;
  float score;
};

class CountdownPacedRaceTest : public ::testing::TestWithParam<PacedRaceCase> {};

TEST_P(CountdownPacedRaceTest, KeyAgainstAStretchedTick) {
  const PacedRaceCase& param = GetParam();
  ScriptedGame game;
  game.app.pace = Pace{param.factor};
  game.plan = [&](int q) {
    return q == 1 ? Answer::correct(param.after_tick, param.delay) : Answer::press({"q"}, 0, 0.5);
  };
  ASSERT_TRUE(game.play().returned);
  ASSERT_EQ(game.boxes.size(), 1u);
  EXPECT_EQ(game.boxes[0].state.score, param.score);
  EXPECT_EQ(game.boxes[0].state.free_misses, 3);
  EXPECT_EQ(cellsAt(game.boxes[0].screen, 6, 37, 7), "CORRECT");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CountdownPacedRaceTest,
    ::testing::Values(PacedRaceCase{"Pace2JustBeforeTheFirstTick", 2, 0, 7.999, 100},
                      PacedRaceCase{"Pace2WithTheFirstTick", 2, 0, 8.0, 90},
                      PacedRaceCase{"Pace4JustBeforeTheFifthTick", 4, 4, 3.999, 60},
                      PacedRaceCase{"Pace4WithTheFifthTick", 4, 4, 4.0, 50},
                      PacedRaceCase{"Pace10JustBeforeTheFirstTick", 10, 0, 39.999, 100},
                      PacedRaceCase{"Pace10WithTheFirstTick", 10, 0, 40.0, 90},
                      PacedRaceCase{"Pace10JustBeforeTheTenthTick", 10, 9, 9.999, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Untimed: no tick ever, the bonus holds, and only a key ends the wait,
// however late it comes; the wait has no deadline to wake it before.
struct UntimedCase {
  const char* name;
  Answer answer;
  float score;
  const char* banner;  // at row 6, from column 16
};

class CountdownUntimedTest : public ::testing::TestWithParam<UntimedCase> {};

TEST_P(CountdownUntimedTest, OnlyAKeyEndsTheQuestion) {
  const UntimedCase& param = GetParam();
  ScriptedGame game;
  game.app.pace = Pace{0};
  game.plan = [&](int q) { return q == 1 ? param.answer : Answer::press({"q"}, 0, 0.5); };
  ASSERT_TRUE(game.play().returned);
  EXPECT_TRUE(tickTones(game.platform.tones()).empty());
  const std::vector<WaitStop> waits = game.waitsOf(1);
  ASSERT_EQ(waits.size(), 1u) << "woken only by the key";
  EXPECT_EQ(cellsAt(waits[0].screen, 4, 15, 50), repeated("►", 50));
  ASSERT_EQ(game.boxes.size(), 1u);
  const Stop& box = game.boxes[0];
  EXPECT_GT(box.time - waits[0].time, param.answer.delay);
  EXPECT_EQ(box.state.score, param.score);
  EXPECT_EQ(box.state.tick_count, 0);
  EXPECT_EQ(cellsAt(box.screen, 19, 35, 13), "BONUS =  100 ");
  EXPECT_EQ(box.screen.rowBytes(6).substr(15, 42), param.banner);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CountdownUntimedTest,
    ::testing::Values(UntimedCase{"RightAfterTenHours", Answer::correct(0, 36000), 100,
                                  "                     CORRECT              "},
                      UntimedCase{"WrongAfterAnHour", Answer::wrong(0, 3600), 0,
                                  "                     INCORRECT            "}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuitCase {
  const char* name;
  const char* key;
  int after_tick;
  double delay;
};

class CountdownQuitTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(CountdownQuitTest, QAbandonsTheGameWithoutResults) {
  const QuitCase& param = GetParam();
  ScriptedGame game;
  game.plan = [&](int) { return Answer::press({param.key}, param.after_tick, param.delay); };
  ASSERT_TRUE(game.play().returned);
  EXPECT_TRUE(game.results.empty());
  EXPECT_TRUE(game.boxes.empty());
  EXPECT_EQ(game.app.game.question_number, 1);
  EXPECT_EQ(game.app.game.free_misses, 3);
  EXPECT_EQ(tickTones(game.platform.tones()).size(), static_cast<size_t>(param.after_tick));
}

// The tenth tick ends the question before a key that comes with it is
// read: the key stays queued, and the box between questions takes it.
TEST(CountdownTest, AKeyWithTheTenthTickIsLeftForTheBox) {
  ScriptedGame game;
  game.plan = [](int q) { return q == 1 ? Answer::correct(9, 1.0) : Answer::press({"q"}, 0, 0.5); };
  ASSERT_TRUE(game.play().returned);
  EXPECT_TRUE(game.boxes.empty());  // the box never had to wait
  ASSERT_EQ(game.prompts.size(), 2u);
  EXPECT_EQ(game.prompts[1].state.free_misses, 2);
  EXPECT_EQ(game.prompts[1].state.score, 0);
  EXPECT_EQ(tickTones(game.platform.tones()).size(), 10u);
}

// So a Q that comes with the tenth tick is read by the box, and ends the
// program there, the missed question's board still standing.
TEST(CountdownTest, QWithTheTenthTickEndsTheProgramAtTheBox) {
  ScriptedGame game;
  game.plan = [](int) { return Answer::press({"Q"}, 9, 1.0); };
  auto end = game.play();
  EXPECT_FALSE(end.returned);
  EXPECT_EQ(end.exit_status, 0);
  EXPECT_EQ(cellsAt(game.app.console.screen(), 6, 35, 13), "TIME  EXPIRED");
  EXPECT_EQ(cellsAt(game.app.console.screen(), 13, 50, 27), "║    Press Any Key...     ║");
}

INSTANTIATE_TEST_SUITE_P(Keys, CountdownQuitTest,
                         ::testing::Values(QuitCase{"UpperAtOnce", "Q", 0, 0.2},
                                           QuitCase{"LowerAtOnce", "q", 0, 0.2},
                                           QuitCase{"UpperInTheLastSecond", "Q", 9, 0.9},
                                           QuitCase{"LowerInTheLastSecond", "q", 9, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarn
