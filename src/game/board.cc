// The board, the start of every question cycle and the congratulations box.
#include "game/board.h"

#include <string>

#include "app/glyphs.h"
#include "app/print.h"
#include "game/countdown.h"
#include "game/heading.h"
#include "game/question.h"
#include "game/question_pick.h"

namespace zarn {

void drawBoard(App& app) {
  Console& c = app.console;
  GameState& g = app.game;
  c.setColor(1, 0);
  g.score = 0;
  g.correct_count = 0;
  c.clearScreen();
  if (app.display_mode.isColour()) {
    c.setColor(15, 1);
  } else {
    c.setColor(7);
  }
  // The frame grows step by step; the rest of the game's screens appear at
  // once.
  Console::Animation growing(c);
  using glyph::kDoubleHorizontal;
  printAt(c, 1, 40, kDoubleHorizontal);
  for (int i = 1; i <= 39; ++i) {
    printAt(c, 1, 40 - i, kDoubleHorizontal);
    printAt(c, 1, 40 + i, kDoubleHorizontal);
  }
  printAt(c, 1, 1, glyph::kMixedTopLeft);
  printAt(c, 1, 80, glyph::kMixedTopRight);
  for (int i = 1; i <= 22; ++i) {
    printAt(c, 1 + i, 1, glyph::kSingleVertical);
    printAt(c, 1 + i, 80, glyph::kSingleVertical);
  }
  printAt(c, 23, 1, glyph::kMixedBottomLeft);
  printAt(c, 23, 80, glyph::kMixedBottomRight);
  printAt(c, 5, 1, glyph::kMixedTeeLeft);
  printAt(c, 5, 80, glyph::kMixedTeeRight);
  for (int i = 1; i <= 39; ++i) {
    printAt(c, 23, 1 + i, kDoubleHorizontal);
    printAt(c, 23, 80 - i, kDoubleHorizontal);
    printAt(c, 5, 1 + i, kDoubleHorizontal);
    printAt(c, 5, 80 - i, kDoubleHorizontal);
  }
  g.free_misses = 3;
  g.question_number = 1;
}

CycleEnd beginQuestion(App& app) {
  Console& c = app.console;
  GameState& g = app.game;
  c.setColor(4, 0);
  printAt(c, 2, 3, "Score: ");
  printAt(c, 2, 64, "Free Misses:");
  printAt(c, 3, 3, "Question #:");
  printAt(c, 3, 64, "Correct:");
  // Ticks of the previous cycle may have blanked marks from the right, so all ten are printed
  // again.
  const std::string marks = repeated(glyph::kRightPointer, kMarkWidth);
  for (int i = 1; i <= kMarkCount; ++i) {
    c.setColor(i);
    printAt(c, kMarksRow, markColumn(i), marks);
  }
  c.randomize(c.clockSeconds());
  c.setColor(9);
  // Each number starts right after its label, with a space on either side: 12 free misses fill
  // columns 76 to 79, just short of the frame.
  printNumberAt(c, 2, 10, g.score);
  printNumberAt(c, 2, 76, g.free_misses);
  printNumberAt(c, 3, 14, g.question_number);
  printNumberAt(c, 3, 72, g.correct_count);
  // The counters are printed before this test, so after 100 answers the status area already shows
  // question 101.
  if (!drawNextQuestion(app)) return finishAllAnswered(app);
  slideInHeading(app, app.bank.entry(static_cast<int>(g.current_question)).category_heading);
  return presentQuestion(app);
}

CycleEnd finishAllAnswered(App& app) {
  Console& c = app.console;
  for (int hz = 120; hz <= 500; ++hz) c.tone(hz, 0.1);
  c.tone(1000, 5);
  c.setColor(15, 2);
  drawDoubleBox(c, 10, 15,
                {" Congratulations.  You have answered all the questions! ",
                 "                           Press any key to continue... "});
  pollUntilKey(c);  // any key, Q included
  c.setColor(1, 0);
  return CycleEnd::Results;
}

}  // namespace zarn
