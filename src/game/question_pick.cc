// The pick without repetition and its spinner.
#include "game/question_pick.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/glyphs.h"
#include "app/print.h"

namespace zarn {

namespace {

// The spinner frame of each phase 1..8 (index 0 is never shown).
constexpr std::array<std::string_view, 9> kSpinnerFrames = {"",
                                                            "/",
                                                            glyph::kSingleHorizontal,
                                                            "\\",
                                                            glyph::kSingleVertical,
                                                            "/",
                                                            glyph::kSingleHorizontal,
                                                            "\\",
                                                            glyph::kSingleVertical};

}  // namespace

int questionsInGame(const App& app) { return std::min(app.bank.size(), kQuestionsPerGame); }

std::optional<int> drawNextQuestion(App& app) {
  Console& c = app.console;
  GameState& g = app.game;
  // Each frame is a step, and so is the clearing: the last frame stays a
  // step's time.
  Console::Animation spinner(c);
  // Whole numbers up to 10,000: exact as single-precision numbers.
  const auto size = static_cast<float>(app.bank.size());
  const auto last = static_cast<float>(questionsInGame(app));
  for (;;) {
    g.spinner_phase += 1;
    if (g.spinner_phase == 9) g.spinner_phase = 1;
    c.setColor(15);
    c.locate(10, 35);
    c.printText("One Moment... ");
    c.printLine(kSpinnerFrames[static_cast<size_t>(g.spinner_phase)]);
    if (g.question_number == last + 1) return std::nullopt;

    const float pick = intFloor(c.random() * size) + 1;
    const int slot = static_cast<int>(g.question_number);  // 1..last here
    g.drawn_questions[slot - 1] = pick;
    bool asked = false;
    for (int earlier = 1; earlier <= slot - 1 && !asked; ++earlier) {
      asked = g.drawn_questions[earlier - 1] == pick;
    }
    if (asked) continue;  // no pause: the spinner just turns on

    printAt(c, 10, 35, std::string(25, ' '));
    g.tick_count = 0;
    g.current_question = pick;
    return static_cast<int>(pick);
  }
}

}  // namespace zarn
