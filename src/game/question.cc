// The question display, the answer order and the answer wait.
#include "game/question.h"

#include <array>

#include "app/print.h"
#include "game/countdown.h"
#include "game/outcome.h"

namespace zarn {

namespace {

constexpr std::array<std::string_view, 5> kPositionLabels = {"", "1. ", "2. ", "3. ", "4. "};

// One pick of a position 1..4.
float pickPosition(Console& c) { return intFloor(c.random() * 4) + 1; }

// Polls until the question ends. A tick runs inside an operation, before it;
// the last one only raises time_expired. It is looked at before every key is
// taken, so a key that comes with the last tick stays queued for the box;
// and again after, for a tick that fell due while the key was being read
// (that key is discarded).
CycleEnd awaitAnswer(App& app) {
  Console& c = app.console;
  GameState& g = app.game;
  const Key correct(1, static_cast<char>('0' + static_cast<int>(g.answer_positions[0])));
  for (;;) {
    c.pollEvents();
    if (g.time_expired) return answerMissed(app, OutcomeKind::TimeExpired);
    const Key key = c.pollKey();
    if (g.time_expired) return answerMissed(app, OutcomeKind::TimeExpired);
    if (key == "q" || key == "Q") return CycleEnd::Menu;
    if (key == correct) return answerCorrect(app);
    if (key == "1" || key == "2" || key == "3" || key == "4") {
      return answerMissed(app, OutcomeKind::Incorrect);
    }
    if (g.rearm_requested) armCountdown(app);
  }
}

}  // namespace

void pickAnswerOrder(App& app) {
  Console& c = app.console;
  const float p1 = pickPosition(c);
  float p2 = pickPosition(c);
  while (p2 == p1) p2 = pickPosition(c);
  float p3 = pickPosition(c);
  while (p3 == p2 || p3 == p1) p3 = pickPosition(c);
  float p4 = pickPosition(c);
  while (p4 == p1 || p4 == p2 || p4 == p3) p4 = pickPosition(c);
  app.game.answer_positions = {p1, p2, p3, p4};
}

CycleEnd presentQuestion(App& app) {
  Console& c = app.console;
  GameState& g = app.game;
  const QuestionEntry& entry = app.bank.entry(static_cast<int>(g.current_question));
  c.setColor(15);
  printCentered(c, 8, entry.question_lines[0]);
  c.setColor(15);
  printCentered(c, 9, entry.question_lines[1]);

  pickAnswerOrder(app);
  for (size_t k = 0; k < 4; ++k) {
    const int position = static_cast<int>(g.answer_positions[k]);
    c.locate(10 + position, 6);
    c.setColor(1);
    c.printText(kPositionLabels[static_cast<size_t>(position)]);
    c.setColor(4);
    c.printLine(entry.answers[k]);
  }

  c.setColor(4);
  g.bonus = kStartingBonus;
  c.locate(kBonusRow, kBonusLabelColumn);
  c.printText("BONUS = ");
  c.printNumberLine(g.bonus);
  c.setColor(9);
  printAt(c, 21, 32, "Enter Answer (1-4)?");
  c.locate(21, 70);
  c.setColor(1);
  c.printLine("(Q)uit");

  g.time_expired = false;
  armCountdown(app);
  return awaitAnswer(app);
}

}  // namespace zarn
