#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "testing/game_test_support.h"

namespace zarn {
namespace {

// Plays `questions` correct answers, then quits at the next prompt.
void playCorrectThenQuit(ScriptedGame& game, int questions) {
  game.plan = [questions](int q) {
    return q <= questions ? Answer::correct(0, 0.1) : Answer::press({"q"}, 0, 0.1);
  };
  ASSERT_TRUE(game.play().returned);
}

std::vector<int> pickedInGame(const ScriptedGame& game, int which) {
  std::vector<int> picked;
  for (const WaitStop& p : game.prompts) {
    if (p.game == which) picked.push_back(static_cast<int>(p.state.current_question));
  }
  return picked;
}

TEST(QuestionPickTest, NoEntryTwiceInAGameButEarlierGamesDoNotCount) {
  ScriptedGame game;
  playCorrectThenQuit(game, 60);
  playCorrectThenQuit(game, 60);

  std::set<int> all_of_first;
  for (int which : {1, 2}) {
    const std::vector<int> picked = pickedInGame(game, which);
    ASSERT_EQ(picked.size(), 61u);  // the 61st was quit at its prompt
    const std::set<int> distinct(picked.begin(), picked.end());
    EXPECT_EQ(distinct.size(), picked.size()) << "game " << which;
    for (int n : picked) {
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 100);
    }
    if (which == 1) all_of_first = distinct;
  }
  // Slot n holds question n's entry, and the entry is what the screen shows.
  for (const WaitStop& p : game.prompts) {
    const int n = static_cast<int>(p.state.current_question);
    EXPECT_EQ(p.state.drawn_questions[static_cast<size_t>(p.state.question_number - 1)], n);
    EXPECT_EQ(cellsAt(p.screen, 6, 40 - (static_cast<int>(fixtureHeading(n).size()) + 1) / 2,
                      static_cast<int>(fixtureHeading(n).size())),
              fixtureHeading(n));
    EXPECT_NE(p.screen.rowUtf8(8).find("Question " + std::to_string(n) + " asks this."),
              std::string::npos);
  }
  // The second game picks again from all 100: many of its picks were asked in
  // the first.
  int again = 0;
  for (int n : pickedInGame(game, 2)) again += static_cast<int>(all_of_first.count(n));
  EXPECT_GT(again, 20);
}

// With a print pace every print is shown before the next one, so each
// spinner frame reaches the screen: the cell at row 10, column 49.
TEST(QuestionPickTest, SpinnerTurnsOneFramePerPickAcrossQuestionsAndGames) {
  ScriptedGame game;
  game.platform.setPrintPace(0.0005);
  game.platform.record = true;
  playCorrectThenQuit(game, 40);
  playCorrectThenQuit(game, 5);

  // Frames per pick: a pick ends when the spinner line is cleared.
  std::vector<std::vector<unsigned char>> picks(1);
  for (const RecordingPlatform::Paint& p : game.platform.painted) {
    if (p.row != 10 || p.col != 49) continue;
    if (p.ch == ' ') {
      picks.emplace_back();
    } else {
      picks.back().push_back(p.ch);
    }
  }
  picks.pop_back();  // nothing after the last clearing
  const auto& painted = game.platform.painted;
  EXPECT_TRUE(std::any_of(painted.begin(), painted.end(), [](const RecordingPlatform::Paint& p) {
    return p.row == 10 && p.col == 35 && p.ch == 'O';  // "One Moment... "
  }));
  ASSERT_EQ(picks.size(), 41u + 6u);

  const std::vector<unsigned char> cycle = {'/', 0xC4, '\\', 0xB3};
  size_t shown = 0;
  size_t rejected = 0;
  for (size_t d = 0; d < picks.size(); ++d) {
    ASSERT_FALSE(picks[d].empty()) << d;
    for (unsigned char frame : picks[d]) {
      EXPECT_EQ(frame, cycle[shown % 4]) << "frame " << shown;  // "/" first of all
      ++shown;
    }
    rejected += picks[d].size() - 1;
  }
  // A first question compares with nothing: one frame.
  EXPECT_EQ(picks[0].size(), 1u);
  EXPECT_EQ(picks[41].size(), 1u);
  EXPECT_GT(rejected, 5u);
  // The phase goes on from game to game and matches what was shown.
  EXPECT_EQ(game.app.game.spinner_phase, static_cast<float>((shown - 1) % 8 + 1));
  for (size_t d = 0, frames = 0; d < game.prompts.size(); ++d) {
    frames += picks[d].size();
    EXPECT_EQ(game.prompts[d].state.spinner_phase, static_cast<float>((frames - 1) % 8 + 1));
  }
}

}  // namespace
}  // namespace zarn
