// Judging and scoring an answer, and the box between two questions.
#include "game/outcome.h"

#include <array>
#include <string>

#include "app/print.h"

namespace zarn {

namespace {

constexpr std::array<double, 6> kCorrectFanfare = {680, 480, 580, 600, 620, 640};
constexpr std::array<double, 4> kFreeMissAward = {680, 670, 640, 700};
constexpr int kBlinkingRed = 20;

std::string_view bannerOf(OutcomeKind kind) {
  return kind == OutcomeKind::Incorrect ? "                     INCORRECT            "
                                        : "                   TIME  EXPIRED          ";
}

}  // namespace

CycleEnd answerCorrect(App& app) {
  Console& c = app.console;
  GameState& g = app.game;
  c.timerOff();  // a tick already due runs in here, first
  if (g.time_expired) return answerMissed(app, OutcomeKind::TimeExpired);

  for (double hz : kCorrectFanfare) c.tone(hz, 1);
  // No colour of its own: blue when no tick came, red after one.
  {
    Console::Animation slide(c);
    for (int left = 3, right = 71;; ++left, --right) {
      printAt(c, 6, left, "CORRECT");
      printAt(c, 6, left - 1, " ");
      printAt(c, 6, right, "CORRECT");
      printAt(c, 6, right + 7, " ");
      if (left == right) break;
    }
  }

  g.score += g.bonus;
  g.question_number += 1;
  g.correct_count += 1;
  for (float award_at = 10; award_at <= 90; award_at += 10) {
    if (g.correct_count == award_at) {
      g.free_misses += 1;
      c.setColor(kBlinkingRed);
      printAt(c, 11, 59, "FREE MISS");
      for (double hz : kFreeMissAward) c.tone(hz, 1);
      break;
    }
  }

  const QuestionEntry& entry = app.bank.entry(static_cast<int>(g.current_question));
  c.setColor(15);
  printCentered(c, 16, entry.explanation_lines[0]);
  printCentered(c, 17, entry.explanation_lines[1]);
  return awaitContinue(app);
}

CycleEnd answerMissed(App& app, OutcomeKind kind) {
  Console& c = app.console;
  GameState& g = app.game;
  g.question_number += 1;
  c.timerOff();  // a tick already due runs in here, first
  if (g.time_expired) kind = OutcomeKind::TimeExpired;

  for (int hz = 1000; hz >= 164; hz -= 5) c.tone(hz, 0.1);
  c.locate(6, 16);
  c.setColor(kBlinkingRed);
  c.printLine(bannerOf(kind));
  g.free_misses -= 1;
  if (g.free_misses == 0) {
    c.show();                  // the results screen clears it at once
    return CycleEnd::Results;  // no box: the board stays
  }
  return awaitContinue(app);
}

CycleEnd awaitContinue(App& app) {
  Console& c = app.console;
  c.setColor(15, 2);
  drawDoubleBox(c, 12, 50, {"    Press Any Key...     "});
  c.setColor(1, 0);

  const Key key = pollUntilKey(c);
  if (key == "q" || key == "Q") c.endProgram();  // the screen stays as it is

  for (int row = 6; row <= 21; ++row) printAt(c, row, 2, std::string(77, ' '));
  return CycleEnd::NextQuestion;
}

}  // namespace zarn
