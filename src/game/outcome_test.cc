#include "game/outcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/center.h"
#include "app/print.h"
#include "console/number_format.h"
#include "game/board.h"
#include "testing/game_test_support.h"

namespace zarn {
namespace {

constexpr double kTick = 1 / kTicksPerSecond;

// The box is 27 cells wide, 25 inside and two for the frame, so from column 50 it ends at column
// 76. A row other than 12 or 13 gives the bottom border; callers pass 12 to 14.
std::string box(int row) {
  std::string bar;
  for (int i = 0; i < 25; ++i) bar += "═";
  if (row == 12) return "╔" + bar + "╗";
  if (row == 13) return "║    Press Any Key...     ║";
  return "╚" + bar + "╝";
}

const std::string kBlankRow = composeRow({{1, "│"}, {80, "│"}});

// Question q is answered correctly once q - 1 ticks have passed.
TEST(OutcomeTest, CorrectAnswersScoreTheBonusLeft) {
  ScriptedGame game;
  // Question 11 is quit at its prompt, which ends the game without an eleventh box.
  game.plan = [](int q) {
    return q <= 10 ? Answer::correct(q - 1, 0.5) : Answer::press({"q"}, 0, 0.5);
  };
  ASSERT_TRUE(game.play().returned);
  ASSERT_EQ(game.boxes.size(), 10u);

  float score = 0;
  for (int q = 1; q <= 10; ++q) {
    const Stop& stop = game.boxes[static_cast<size_t>(q - 1)];
    const Screen& s = stop.screen;
    const int n = static_cast<int>(stop.state.current_question);
    SCOPED_TRACE("question " + std::to_string(q));
    const float before = score;
    score = stop.state.score;
    // The bonus starts at 100 and each of the q - 1 ticks has taken 10 off it: question 1 adds
    // 100, question 4 adds 70, question 10 adds 10. Together they make the 550 expected at the
    // eleventh prompt.
    EXPECT_EQ(score - before, 110 - 10 * q);
    EXPECT_EQ(stop.state.correct_count, q);
    EXPECT_EQ(stop.state.question_number, q + 1);

    EXPECT_EQ(s.rowUtf8(6), composeRow({{1, "│"}, {37, "CORRECT"}, {80, "│"}}));
    EXPECT_EQ(s.at(6, 37).attr, q == 1 ? 0x01 : 0x04);  // blue before any tick, red after
    const std::string line1 = "Explained " + std::to_string(n) + ".";
    // Odd entries have an empty second line. centerColumn(0) is 40 and empty text there leaves the
    // row blank, so one check serves both cases.
    const std::string line2 =
        n % 2 == 0 ? "More on " + std::to_string(n) + ", at some length." : "";
    EXPECT_EQ(
        s.rowUtf8(16),
        composeRow({{1, "│"}, {centerColumn(static_cast<int>(line1.size())), line1}, {80, "│"}}));
    EXPECT_EQ(
        s.rowUtf8(17),
        composeRow({{1, "│"}, {centerColumn(static_cast<int>(line2.size())), line2}, {80, "│"}}));
    EXPECT_EQ(s.at(16, centerColumn(static_cast<int>(line1.size()))).attr, 0x0F);
    // The status area keeps the counters the question began with.
    const Screen& prompt = game.prompts[static_cast<size_t>(q - 1)].screen;
    EXPECT_EQ(s.rowUtf8(2), prompt.rowUtf8(2));
    EXPECT_EQ(s.rowUtf8(3), prompt.rowUtf8(3));
    EXPECT_EQ(cellsAt(prompt, 2, 10, static_cast<int>(formatNumber(before).size())),
              formatNumber(before));

    for (int row = 12; row <= 14; ++row) {
      EXPECT_EQ(cellsAt(s, row, 50, 27), box(row));
      EXPECT_EQ(s.at(row, 50).attr, 0x2F);
      EXPECT_EQ(s.at(row, 76).attr, 0x2F);
    }
    // The tenth correct answer earns a free miss, 3 becoming 4. Its label stands on row 11, right
    // above the box, and those nine cells must be blank at the earlier boxes.
    const bool award = q == 10;
    EXPECT_EQ(cellsAt(s, 11, 59, 9), award ? "FREE MISS" : "         ");
    EXPECT_EQ(stop.state.free_misses, award ? 4 : 3);
  }
  const Screen& tenth = game.boxes[9].screen;
  EXPECT_EQ(cellsAt(tenth, 11, 59, 9), "FREE MISS");
  EXPECT_EQ(foregroundAt(tenth, 11, 59), 4);
  EXPECT_TRUE(attrBlinks(tenth.at(11, 59).attr));

  // The next question shows the new counters.
  const WaitStop& eleventh = game.prompts[10];
  // A number is shown with a blank on either side, so 550 takes five cells. Row 2 holds the score
  // and the free misses, row 3 the question number and the correct answers.
  EXPECT_EQ(cellsAt(eleventh.screen, 2, 10, 5), " 550 ");
  EXPECT_EQ(cellsAt(eleventh.screen, 2, 76, 3), " 4 ");
  EXPECT_EQ(cellsAt(eleventh.screen, 3, 14, 4), " 11 ");
  EXPECT_EQ(cellsAt(eleventh.screen, 3, 72, 4), " 10 ");
}

// A game starts with three free misses and each miss takes one; the miss that brings them to 0
// skips the box.
TEST(OutcomeTest, ThreeMissesEndTheGameWithoutABox) {
  ScriptedGame game;
  game.plan = [](int q) {
    return q == 2 ? Answer::none() : Answer::wrong(0, 0.5);  // 2 runs out
  };
  ASSERT_TRUE(game.play().returned);

  ASSERT_EQ(game.boxes.size(), 2u);
  // Each banner fills 42 cells from column 16. The padding puts INCORRECT at column 37 and TIME
  // EXPIRED at column 35.
  const std::vector<std::string> banners = {"                     INCORRECT            ",
                                            "                   TIME  EXPIRED          "};
  for (size_t i = 0; i < 2; ++i) {
    const Stop& stop = game.boxes[i];
    EXPECT_EQ(stop.state.free_misses, 2 - static_cast<float>(i));
    EXPECT_EQ(stop.state.score, 0);
    EXPECT_EQ(stop.screen.rowUtf8(6), composeRow({{1, "│"}, {16, banners[i]}, {80, "│"}}));
    // Column 16 is padding and column 40 lies within the words, so the colour must cover both.
    EXPECT_EQ(stop.screen.at(6, 16).attr, 0x84);  // blinking red
    EXPECT_EQ(stop.screen.at(6, 40).attr, 0x84);
    // No explanation after a miss.
    EXPECT_EQ(stop.screen.rowUtf8(16), kBlankRow);
    EXPECT_EQ(stop.screen.rowUtf8(17), kBlankRow);
  }
  // The third miss goes straight to the results.
  ASSERT_EQ(game.results.size(), 1u);
  EXPECT_EQ(game.results[0].state.free_misses, 0);
  // The third miss still moves the question number on, so it is 4 although three prompts were
  // shown.
  EXPECT_EQ(game.results[0].state.question_number, 4);
  EXPECT_EQ(game.results[0].state.correct_count, 0);
  EXPECT_EQ(game.prompts.size(), 3u);
}

// The results screen clears the board at once; the last banner is shown
// before it does.
TEST(OutcomeTest, TheLastMissesBannerIsShownBeforeTheResults) {
  ScriptedGame game;
  game.plan = [](int q) { return q <= 2 ? Answer::wrong(0, 0.5) : Answer::none(); };
  // Recording has to be on before play(): the banner is gone from the final screen, so only the
  // history of row 6 can show it.
  game.platform.record = true;
  ASSERT_TRUE(game.play().returned);
  ASSERT_EQ(game.results.size(), 1u);
  const std::string expired =
      composeRow({{1, "│"}, {16, "                   TIME  EXPIRED          "}, {80, "│"}});
  const auto& shown = game.platform.row6;
  EXPECT_NE(std::find(shown.begin(), shown.end(), expired), shown.end());
}

class QuitAtTheBoxTest : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitAtTheBoxTest, EndsTheProgramWithTheBoardOnScreen) {
  ScriptedGame game;
  game.plan = [](int) { return Answer::wrong(0, 0.5); };
  game.box_keys = [](int) { return std::vector<Key>{GetParam()}; };
  // The quit leaves the game as a program exit with status 0, not as a return. Neither the results
  // screen nor the clearing of rows 6 to 21 is reached, so the console still holds the board, the
  // banner and the box.
  const ScriptedGame::Ending ending = game.play();
  EXPECT_FALSE(ending.returned);
  EXPECT_EQ(ending.exit_status, 0);
  EXPECT_TRUE(game.results.empty());
  const Screen& s = game.console.screen();
  EXPECT_EQ(cellsAt(s, 1, 1, 3), "╒══");
  EXPECT_EQ(cellsAt(s, 6, 37, 9), "INCORRECT");
  for (int row = 12; row <= 14; ++row) EXPECT_EQ(cellsAt(s, row, 50, 27), box(row));
  // The miss was charged before the box waited: 3 free misses became 2.
  EXPECT_EQ(game.app.game.free_misses, 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitAtTheBoxTest, ::testing::Values("Q", "q"));

// Keys typed at the box after the one that continues wait in the keyboard
// buffer; the next question's wait reads the digit at once.
TEST(OutcomeTest, ADigitTypedAtTheBoxAnswersTheNextQuestion) {
  ScriptedGame game;
  game.plan = [](int q) { return q == 1 ? Answer::correct() : Answer::press({"q"}, 0, 0.5); };
  game.box_keys = [](int q) { return q == 1 ? std::vector<Key>{" ", "3"} : std::vector<Key>{" "}; };
  ASSERT_TRUE(game.play().returned);

  ASSERT_EQ(game.boxes.size(), 2u);
  const Stop& second = game.boxes[1];
  // The number 3 shows that this box belongs to question 2, whose planned q was not needed.
  ASSERT_EQ(second.state.question_number, 3);
  EXPECT_TRUE(game.waitsOf(2).empty());  // the wait never had to wait
  EXPECT_EQ(second.state.tick_count, 0);
  // The answer order is random, so the digit may be right or wrong and both endings are worked out
  // from the state. No tick has passed, so a right answer adds the full 100 to the first
  // question's 100.
  const bool three_is_right = second.state.answer_positions[0] == 3;
  EXPECT_EQ(second.state.correct_count, three_is_right ? 2 : 1);
  EXPECT_EQ(second.state.score, three_is_right ? 200 : 100);
  EXPECT_EQ(cellsAt(second.screen, 6, 37, 9), three_is_right ? "CORRECT  " : "INCORRECT");
}

TEST(OutcomeTest, TheBoxClearsThePlayAreaOnly) {
  ScriptedGame game;
  drawBoard(game.app);
  game.app.game.question_number = 2;
  Console& c = game.console;
  c.setColor(12, 0);
  for (int row = 6; row <= 22; ++row) printAt(c, row, 2, std::string(77, '#'));
  game.platform.typeWhenWaiting(" ");
  EXPECT_EQ(awaitContinue(game.app), CycleEnd::NextQuestion);

  const Screen& s = c.screen();
  for (int row = 6; row <= 21; ++row) {
    EXPECT_EQ(s.rowUtf8(row), kBlankRow) << row;
    EXPECT_EQ(s.at(row, 40).attr, 0x01) << row;  // background 0
  }
  EXPECT_EQ(cellsAt(s, 22, 2, 77), std::string(77, '#'));  // row 22 is not cleared
  EXPECT_EQ(s.rowUtf8(23).substr(0, 3), "╘");
}

std::vector<double> frequencies(const std::vector<Tone>& tones) {
  std::vector<double> hz;
  for (const Tone& t : tones) hz.push_back(t.hz);
  return hz;
}

// Consecutive tones follow each other without a gap.
void expectBackToBack(const std::vector<Tone>& tones, size_t from, size_t to) {
  // Each tone is measured against the one before it, hence the start at from + 1. The end is
  // exclusive: 0 and 6 check five joins.
  for (size_t i = from + 1; i < to; ++i) {
    EXPECT_DOUBLE_EQ(tones[i].start, tones[i - 1].start + tones[i - 1].duration) << i;
  }
}

TEST(OutcomeSoundTest, FanfareAndAward) {
  ScriptedGame game;
  drawBoard(game.app);
  GameState& g = game.app.game;
  g.current_question = 5;
  g.correct_count = 9;  // this answer is the tenth
  g.bonus = 100;
  game.platform.typeWhenWaiting(" ");
  answerCorrect(game.app);
  const auto& tones = game.platform.tones();
  // The ten pitches must come in exactly this order, each a tick long. Only the first six are also
  // required to follow one another without a gap.
  EXPECT_EQ(frequencies(tones),
            (std::vector<double>{680, 480, 580, 600, 620, 640, 680, 670, 640, 700}));
  for (const Tone& t : tones) EXPECT_DOUBLE_EQ(t.duration, kTick);
  expectBackToBack(tones, 0, 6);
}

TEST(OutcomeSoundTest, MissSweep) {
  ScriptedGame game;
  drawBoard(game.app);
  game.app.game.current_question = 5;
  game.platform.typeWhenWaiting(" ");
  answerMissed(game.app, OutcomeKind::Incorrect);
  const auto& tones = game.platform.tones();
  // Falling from 1000 Hz in steps of 5, the last of 168 tones is 1000 - 5 * 167 = 165. At a tenth
  // of a tick each they last 16.8 ticks, about 0.923 seconds.
  ASSERT_EQ(tones.size(), 168u);
  for (size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].hz, 1000 - 5 * static_cast<double>(i));
    EXPECT_DOUBLE_EQ(tones[i].duration, 0.1 * kTick);
  }
  EXPECT_EQ(tones.back().hz, 165);
  expectBackToBack(tones, 0, tones.size());
  EXPECT_NEAR(tones.back().start + tones.back().duration - tones[0].start, 0.923, 0.001);
}

TEST(OutcomeSoundTest, RisingSweepAndTheCongratulationsBox) {
  ScriptedGame game;
  drawBoard(game.app);
  game.congratulation_keys = {"Q"};  // any key continues, Q included
  EXPECT_EQ(finishAllAnswered(game.app), CycleEnd::Results);
  const auto& tones = game.platform.tones();
  ASSERT_EQ(tones.size(), 382u);
  for (size_t i = 0; i < 381; ++i) {
    EXPECT_EQ(tones[i].hz, 120 + static_cast<double>(i));
    EXPECT_DOUBLE_EQ(tones[i].duration, 0.1 * kTick);
  }
  EXPECT_EQ(tones[381].hz, 1000);
  EXPECT_DOUBLE_EQ(tones[381].duration, 5 * kTick);
  expectBackToBack(tones, 0, tones.size());

  ASSERT_EQ(game.congratulations.size(), 1u);
  const Screen& s = game.congratulations[0].screen;
  std::string bar;
  for (int i = 0; i < 56; ++i) bar += "═";
  EXPECT_EQ(cellsAt(s, 10, 15, 58), "╔" + bar + "╗");
  EXPECT_EQ(cellsAt(s, 11, 15, 58), "║ Congratulations.  You have answered all the questions! ║");
  EXPECT_EQ(cellsAt(s, 12, 15, 58), "║                           Press any key to continue... ║");
  EXPECT_EQ(cellsAt(s, 13, 15, 58), "╚" + bar + "╝");
  EXPECT_EQ(s.at(10, 15).attr, 0x2F);
  EXPECT_EQ(s.at(13, 72).attr, 0x2F);
  EXPECT_EQ(cellsAt(s, 10, 14, 1), " ");  // the board around it stays
  EXPECT_EQ(game.console.screen().attribute(), 0x01);
}

}  // namespace
}  // namespace zarn
