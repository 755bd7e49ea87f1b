// Scripted games on the headless platform, for the game's tests: a fixture
// bank whose texts say what they are, a player who answers every question by
// a plan at virtual times, and logs of what the screen showed at each stop.
//
//   ScriptedGame game;
//   game.plan = [](int question) { return Answer::wrong(); };
//   game.play();  // three misses, then the results screen
//   EXPECT_EQ(game.results.size(), 1u);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/data_files.h"
#include "console/console.h"
#include "console/headless/memory_file_system.h"
#include "game/game.h"
#include "testing/data_files_test_support.h"
#include "testing/platform_test_support.h"
#include "testing/screen_test_support.h"

namespace zarn {

// --- The fixture bank ------------------------------------------------------------

// Entry n: heading "C<n>" padded with '*' to 4 + n % 15 characters; question
// line 1 "Question <n> asks this." (entry 1 padded with '.' to 67 characters,
// entry 2 to 65), line 2 only for even n; answers "Right answer <n>" and
// "Wrong answer <n>b" to "<n>d"; explanation line 1 always, line 2 for even n.
inline std::string fixtureHeading(int n) {
  std::string heading = "C" + std::to_string(n);
  heading.resize(static_cast<size_t>(4 + n % 15), '*');
  return heading;
}

inline QuestionEntry fixtureEntry(int n) {
  const std::string id = std::to_string(n);
  QuestionEntry e;
  e.category_heading = fixtureHeading(n);
  e.question_lines[0] = "Question " + id + " asks this.";
  if (n == 1) e.question_lines[0].resize(67, '.');
  if (n == 2) e.question_lines[0].resize(65, '.');
  if (n % 2 == 0) e.question_lines[1] = "And line two of " + id + ".";
  e.answers = {"Right answer " + id, "Wrong answer " + id + "b", "Wrong answer " + id + "c",
               "Wrong answer " + id + "d"};
  e.explanation_lines[0] = "Explained " + id + ".";
  if (n % 2 == 0) e.explanation_lines[1] = "More on " + id + ", at some length.";
  return e;
}

inline void fillFixtureBank(QuestionBank& bank) {
  bank.entries.clear();
  for (int n = 1; n <= 100; ++n) bank.entries.push_back(fixtureEntry(n));
}

// --- The scripted player -------------------------------------------------------------

// What the player does at one question: keys pressed together `delay`
// seconds after the countdown was armed with `after_tick` ticks passed
// (after_tick 0 counts from the prompt).
struct Answer {
  enum class Kind {
    Correct,  // the digit of the correct answer's position
    Wrong,    // the digit of the second answer's position
    Keys,     // `keys` alone
  };
  Kind kind = Kind::Correct;
  int after_tick = 0;
  double delay = 0.5;
  std::vector<Key> keys;

  static Answer correct(int after_tick = 0, double delay = 0.5) {
    return Answer{Kind::Correct, after_tick, delay, {}};
  }
  static Answer wrong(int after_tick = 0, double delay = 0.5) {
    return Answer{Kind::Wrong, after_tick, delay, {}};
  }
  static Answer press(std::vector<Key> keys, int after_tick = 0, double delay = 0.5) {
    return Answer{Kind::Keys, after_tick, delay, std::move(keys)};
  }
  // No key at all: the countdown runs out.
  static Answer none() { return Answer{Kind::Keys, 0, 0, {}}; }
};

// The answer wait about to sleep: at the prompt, and after every tick.
struct WaitStop {
  int game = 0;
  GameState state;
  double time = 0;
  Screen screen;
  std::uintptr_t stack_marker = 0;  // where a local of the waiting hook lives
};

// A box between questions, the congratulations box or the results screen.
struct Stop {
  int game = 0;
  GameState state;
  double time = 0;
  Screen screen;
};

class ScriptedGame {
 public:
  explicit ScriptedGame(bool color = true) {
    app.display_mode.value = color ? 1 : 0;
    fillFixtureBank(app.bank);
    files.files[kHighScoreFile] = unbeatableHighScores();
    platform.onInputWait([this](HeadlessPlatform&) { onWait(); });
  }
  ScriptedGame(const ScriptedGame&) = delete;
  ScriptedGame& operator=(const ScriptedGame&) = delete;

  RecordingPlatform platform;
  MemoryFileSystem files;
  Console console{platform, files};
  App app{console};

  // The plan for each question of a game, by question number.
  std::function<Answer(int question_number)> plan = [](int) { return Answer::correct(); };
  // Keys pressed at the box after the question, by its question number.
  std::function<std::vector<Key>(int question_number)> box_keys = [](int) {
    return std::vector<Key>{" "};
  };
  std::vector<Key> congratulation_keys{" "};
  // When false, waits are not logged (long runs).
  bool log_waits = true;

  std::vector<WaitStop> waits;
  std::vector<WaitStop> prompts;  // the first wait of each question
  std::vector<Stop> boxes;
  std::vector<Stop> congratulations;
  std::vector<Stop> results;

  struct Ending {
    bool returned = false;  // startGame returned (to the menu)
    int exit_status = -1;   // ProgramExit's status otherwise
  };

  // Plays one game as the menu starts it: timer off, 15 on 0, cleared screen.
  Ending play() {
    ++game_;
    console.timerOff();
    console.setColor(15, 0);
    console.clearScreen();
    try {
      startGame(app);
    } catch (const ProgramExit& e) {
      return Ending{false, e.status};
    }
    return Ending{true, -1};
  }

  int gamesPlayed() const { return game_; }

  // The stops of one question of the current or a given game.
  std::vector<WaitStop> waitsOf(int question_number, int game = 0) const {
    std::vector<WaitStop> out;
    for (const WaitStop& w : waits) {
      if (w.game == (game ? game : game_) && w.state.question_number == question_number) {
        out.push_back(w);
      }
    }
    return out;
  }

 private:
  Stop stop() { return Stop{game_, app.game, platform.now(), console.screen()}; }

  static bool rowHas(const Screen& s, int row, std::string_view text) {
    return s.rowUtf8(row).find(text) != std::string::npos;
  }

  void onWait() {
    const Screen& s = console.screen();
    const bool on_board = s.at(1, 40).ch == 0xCD && s.at(23, 40).ch == 0xCD;
    if (!on_board) {  // the results screen
      results.push_back(stop());
      platform.typeWhenWaiting(" ");
    } else if (rowHas(s, 13, "Press Any Key...")) {
      boxes.push_back(stop());
      platform.pressWhenWaiting(box_keys(static_cast<int>(app.game.question_number) - 1));
    } else if (rowHas(s, 11, "Congratulations.")) {
      congratulations.push_back(stop());
      platform.pressWhenWaiting(congratulation_keys);
    } else {
      onAnswerWait();
    }
  }

  void onAnswerWait() {
    const GameState& g = app.game;
    volatile char marker = 0;
    WaitStop here{game_, g, platform.now(), {}, reinterpret_cast<std::uintptr_t>(&marker)};
    if (log_waits) {
      here.screen = console.screen();
      waits.push_back(here);
    }
    const bool new_question = acted_game_ != game_ || acted_question_ != g.question_number;
    if (new_question) {
      acted_game_ = game_;
      acted_question_ = g.question_number;
      current_plan_ = plan(static_cast<int>(g.question_number));
      scheduled_ = false;
      here.screen = console.screen();
      prompts.push_back(here);
    }
    if (scheduled_ || g.tick_count != static_cast<float>(current_plan_.after_tick)) return;
    scheduled_ = true;
    std::vector<Key> keys = current_plan_.keys;  // empty for Correct and Wrong
    auto digit = [](float position) { return Key(1, static_cast<char>('0' + position)); };
    if (current_plan_.kind == Answer::Kind::Correct) keys.push_back(digit(g.answer_positions[0]));
    if (current_plan_.kind == Answer::Kind::Wrong) keys.push_back(digit(g.answer_positions[1]));
    if (!keys.empty()) platform.pressWhenWaiting(std::move(keys), current_plan_.delay);
  }

  int game_ = 0;
  int acted_game_ = -1;
  float acted_question_ = -1;
  Answer current_plan_;
  bool scheduled_ = false;
};

}  // namespace zarn
