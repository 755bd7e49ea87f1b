// The board, the start of every question cycle and the congratulations box.
#include <string>

#include "app/center.h"
#include "game/play.h"

namespace zarn {

namespace {

constexpr std::string_view kTopLeft = "\xD5";               // ╒
constexpr std::string_view kTopRight = "\xB8";              // ╕
constexpr std::string_view kBottomLeft = "\xD4";            // ╘
constexpr std::string_view kBottomRight = "\xBE";           // ╛
constexpr std::string_view kDividerLeft = "\xC6";           // ╞
constexpr std::string_view kDividerRight = "\xB5";          // ╡
constexpr std::string_view kMark = "\x10\x10\x10\x10\x10";  // ►►►►►

}  // namespace

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

void printAt(Console& console, int row, int col, std::string_view text) {
  console.locate(row, col);
  console.printLine(text);
}

void printNumberAt(Console& console, int row, int col, float x) {
  console.locate(row, col);
  console.printNumberLine(x);
}

void printCentred(Console& console, int row, std::string_view text) {
  if (text.empty()) return;
  printAt(console, row, centerColumn(static_cast<int>(text.size())), text);
}

Key pollUntilKey(Console& console) {
  for (;;) {
    Key key = console.pollKey();
    if (!key.empty()) return key;
  }
}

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
  using glyph::kDoubleHorizontal;
  printAt(c, 1, 40, kDoubleHorizontal);
  for (int i = 1; i <= 39; ++i) {
    printAt(c, 1, 40 - i, kDoubleHorizontal);
    printAt(c, 1, 40 + i, kDoubleHorizontal);
  }
  printAt(c, 1, 1, kTopLeft);
  printAt(c, 1, 80, kTopRight);
  for (int i = 1; i <= 22; ++i) {
    printAt(c, 1 + i, 1, glyph::kSingleVertical);
    printAt(c, 1 + i, 80, glyph::kSingleVertical);
  }
  printAt(c, 23, 1, kBottomLeft);
  printAt(c, 23, 80, kBottomRight);
  printAt(c, 5, 1, kDividerLeft);
  printAt(c, 5, 80, kDividerRight);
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
  for (int i = 1; i <= 10; ++i) {
    c.setColor(i);
    printAt(c, 4, 5 * i + 10, kMark);
  }
  c.randomize(c.clockSeconds());
  c.setColor(9);
  printNumberAt(c, 2, 10, g.score);
  printNumberAt(c, 2, 76, g.free_misses);
  printNumberAt(c, 3, 14, g.question_number);
  printNumberAt(c, 3, 72, g.correct_count);
  if (!drawNextQuestion(app)) return finishAllAnswered(app);
  slideInHeading(app, app.bank.entry(static_cast<int>(g.current_question)).category_heading);
  return presentQuestion(app);
}

CycleEnd finishAllAnswered(App& app) {
  Console& c = app.console;
  for (int hz = 120; hz <= 500; ++hz) c.tone(hz, 0.1);
  c.tone(1000, 5);
  c.setColor(15, 2);
  const std::string bar = repeated(glyph::kDoubleHorizontal, 56);
  const std::string side(glyph::kDoubleVertical);
  printAt(c, 10, 15, "\xC9" + bar + "\xBB");
  printAt(c, 11, 15, side + " Congratulations.  You have answered all the questions! " + side);
  printAt(c, 12, 15, side + "                           Press any key to continue... " + side);
  printAt(c, 13, 15, "\xC8" + bar + "\xBC");
  pollUntilKey(c);  // any key, Q included
  c.setColor(1, 0);
  return CycleEnd::kResults;
}

}  // namespace zarn
