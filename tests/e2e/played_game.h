// Playing a game in a real terminal as a player would, for the end-to-end
// tests that need one: from the title to the menu, the question on the
// board told apart by its answers, and a game answered right, then wrong.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "console/cp437.h"
#include "run_folder.h"
#include "tmux_harness.h"

namespace zarn::e2e {

inline bool menuDrawn(const TermScreen& screen) {
  return screen.contains("Zarnovelle Trivia Game Vol.1") && screen.at(8, 24).ch == U'>';
}

// From the title (its prompt shown within 15 s) to the main menu, passed
// with the space bar as a player does.
inline testing::AssertionResult passTheTitle(TmuxSession& s) {
  if (!s.waitForText("Press any key...", 15)) {
    return testing::AssertionFailure() << "no title prompt\n" << s.screen().text();
  }
  s.sendText(" ");
  if (!s.waitFor(menuDrawn)) return testing::AssertionFailure() << "no menu\n" << s.screen().text();
  return testing::AssertionSuccess();
}

// The question on the board, once it is fully shown: its bank entry (by
// its question's first line and its four answers on rows 11 to 14; two
// entries may offer the same four answers) and the key of the right answer.
struct ShownQuestion {
  int entry = 0;
  char right_key = 0;
};

inline std::optional<ShownQuestion> shownQuestion(const TermScreen& screen,
                                                  const QuestionBank& bank) {
  if (!screen.contains("Enter Answer (1-4)?")) return std::nullopt;
  for (int n = 1; n <= bank.size(); ++n) {
    const QuestionEntry& e = bank.entry(n);
    if (!screen.contains(cp437ToUtf8(e.question_lines[0]))) continue;
    ShownQuestion q{n, 0};
    bool all = true;
    for (size_t a = 0; a < 4 && all; ++a) {
      bool found = false;
      for (int p = 1; p <= 4 && !found; ++p) {
        const std::string text = std::to_string(p) + ". " + cp437ToUtf8(e.answers[a]);
        if (cellsAt(screen, 10 + p, 6, static_cast<int>(text.size())) == text) {
          found = true;
          if (a == 0) q.right_key = static_cast<char>('0' + p);
        }
      }
      all = found;
    }
    if (all) return q;
  }
  return std::nullopt;
}

// From the main menu: plays a game, answering the first `right` questions
// right at once (each scores the full 100, well inside the grace before the
// countdown; the first on the keypad, whose digits answer too) and the next
// three wrong, which uses up the free misses (fewer
// than ten right answers earn no more). Returns on the results screen, or
// with a fatal test failure.
inline void playRightThenWrong(TmuxSession& s, const QuestionBank& bank, int right,
                               double step_timeout) {
  s.sendText("p");
  std::vector<int> asked;
  const int questions = right + 3;
  for (int question = 1; question <= questions; ++question) {
    SCOPED_TRACE(testing::Message() << "question " << question);
    std::optional<ShownQuestion> shown;
    // A new entry: entries never repeat within a game, so this cannot be the
    // last question's screen still showing.
    ASSERT_TRUE(s.waitFor(
        [&](const TermScreen& screen) {
          shown = shownQuestion(screen, bank);
          return shown && std::find(asked.begin(), asked.end(), shown->entry) == asked.end();
        },
        step_timeout))
        << s.screen().text();
    asked.push_back(shown->entry);
    const char wrong = shown->right_key == '1' ? '2' : '1';
    if (question == 1 && right > 0) {
      s.sendKeys({std::string("KP") + shown->right_key});
    } else {
      s.sendText(std::string(1, question <= right ? shown->right_key : wrong));
    }
    if (question < questions) {
      ASSERT_TRUE(s.waitForText("Press Any Key...", step_timeout)) << s.screen().text();
      s.sendText(" ");
    }
  }
}

}  // namespace zarn::e2e
