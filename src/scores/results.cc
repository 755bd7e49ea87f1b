#include "scores/results.h"

#include <array>
#include <string>

#include "app/glyphs.h"
#include "app/print.h"
#include "console/console.h"
#include "console/screen.h"
#include "scores/high_score_table.h"
#include "scores/name_entry.h"
#include "scores/results_parts.h"

namespace zarn {

namespace {

// The ten table rows fit exactly between the borders, on rows 11 to 20; another kHighScoreRows
// would need another kFrameBottom.
constexpr int kFrameLeft = 11;
constexpr int kFrameRight = 70;
constexpr int kFrameTop = 10;
constexpr int kFrameBottom = 21;

struct BannerLine {
  int color;
  const char* blocks;  // 48 cells from column 15: full, upper and lower half blocks
};

constexpr std::array<BannerLine, 4> kBanner = {{
    {9,
     "\xDB  \xDB \xDB \xDB\xDF\xDF\xDB \xDB  \xDB   \xDB\xDF\xDF\xDF \xDB\xDF\xDF\xDF "
     "\xDB\xDF\xDF\xDB \xDB\xDF\xDF\xDB \xDB\xDF\xDF\xDF \xDB\xDF\xDF\xDF"},
    {1,
     "\xDB\xDC\xDC\xDB \xDB \xDB \xDC\xDC \xDB\xDC\xDC\xDB   \xDB\xDC\xDC\xDC \xDB    "
     "\xDB  \xDB \xDB\xDC\xDC\xDF \xDB\xDC\xDC  \xDB\xDC\xDC\xDC"},
    {9,
     "\xDB  \xDB \xDB \xDB  \xDB \xDB  \xDB      \xDB \xDB    \xDB  \xDB \xDB  \xDB "
     "\xDB       \xDB"},
    {9,
     "\xDF  \xDF \xDF \xDF\xDF\xDF\xDF \xDF  \xDF   \xDF\xDF\xDF\xDF \xDF\xDF\xDF\xDF "
     "\xDF\xDF\xDF\xDF \xDF  \xDF \xDF\xDF\xDF\xDF \xDF\xDF\xDF\xDF"},
}};

// The gaps match the columns in drawCounters: the first label ends at column 28, the second at 52
// and the third at 64, so the numbers start at 29, 53 and 65.
constexpr const char* kCounterLabels =
    "         Questions Answered:      Questions Correct:      Score:";

struct Rating {
  float at_least;
  const char* sentence;
};

// Highest threshold first: the first one the count reaches wins.
constexpr std::array<Rating, 6> kRatings = {{
    {99, "!!! Excellent knowledge of Zarnovelle.  Go buy yourself a Quorix!"},
    {90, "Professional Zarnovelle fan."},
    {75, "You have an very impressive knowledge of Zarnovelle."},
    {50, "You rank an above average fan of Zarnovelle."},
    {30, "You rank a fairly knowledgable Zarnovelle fan."},
    {10, "You rank a a below an average Zarnovelle fan."},
}};
// For counts above 0 that stay below the lowest threshold, 10.
constexpr const char* kBeginnerRating = "You rank a beginner Zarnovelle fan.";

// A count of 80 fails 99 and 90 and stops at 75. Zero gives a single space, so the caller has some
// text to centre.
std::string ratingSentence(float correct_count) {
  if (correct_count == 0) return " ";
  for (const Rating& rating : kRatings) {
    if (correct_count >= rating.at_least) return rating.sentence;
  }
  return kBeginnerRating;
}

void drawFrame(Console& console) {
  using namespace glyph;
  console.setColor(1);
  for (int r = 1; r <= kHighScoreRows; ++r) {
    printAt(console, kFrameTop + r, kFrameRight, kSingleVertical);
    printAt(console, kFrameTop + r, kFrameLeft, kSingleVertical);
  }
  printAt(console, kFrameTop, kFrameLeft, kSingleTopLeft);
  printAt(console, kFrameBottom, kFrameLeft, kSingleBottomLeft);
  // Runs to c = 59, which is column 70, so it also covers the right corner cells; those corners
  // must be drawn after this loop.
  for (int c = 1; c <= kFrameRight - kFrameLeft; ++c) {
    printAt(console, kFrameTop, kFrameLeft + c, kSingleHorizontal);
    printAt(console, kFrameBottom, kFrameLeft + c, kSingleHorizontal);
  }
  printAt(console, kFrameTop, kFrameRight, kSingleTopRight);
  printAt(console, kFrameBottom, kFrameRight, kSingleBottomRight);
}

// Fills rows 1 to 4, one printLine each, and so ends just above the counters on row 5.
void drawBanner(Console& console) {
  console.locate(1, 1);
  for (const BannerLine& line : kBanner) {
    console.setColor(line.color);
    console.printLine(std::string(14, ' ') + line.blocks);
  }
}

// The labels go first, because the numbers are printed into their gaps. A question_number of 10
// shows 9 answered.
void drawCounters(Console& console, const GameState& game) {
  console.setColor(1);
  console.locate(5, 1);
  console.printLine(kCounterLabels);
  // On the menu's viewer question_number is 0, not "one past none asked".
  const float answered = game.question_number == 0 ? 0 : game.question_number - 1;
  console.locate(5, 29);
  console.printNumberLine(answered);
  console.locate(5, 53);
  console.printNumberLine(game.correct_count);
  console.locate(5, 65);
  console.printNumberLine(game.score);
}

void drawRating(Console& console, float correct_count) {
  console.setColor(15);
  printCentered(console, 6, ratingSentence(correct_count));  // never empty
}

}  // namespace

void showResultsScreen(App& app) {
  Console& console = app.console;
  // Rows that closed browser tabs left noted go in first, so that the table
  // shown is whole. Read at every showing, so a table changed on disk is
  // shown as it is now; a missing or short file ends the run here, before
  // anything is drawn.
  const std::string file = tableFileOf(app);
  takeInNotedRows(console, file);
  HighScoreTable table = readHighScoreFile(console, file);
  console.clearScreen();
  console.setColor(15);
  drawTableRows(console, table, false);
  drawFrame(console);
  drawBanner(console);
  drawCounters(console, app.game);
  drawRating(console, app.game.correct_count);
  if (app.game.score > table.rows.back().score) {
    enterHighScoreName(app, table);
    return;
  }
  console.setColor(15);
  pressAnyKey(console);
}

}  // namespace zarn
