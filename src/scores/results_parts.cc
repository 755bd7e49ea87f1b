/*
 * Draws the table's rows and the closing prompt through the console; each name passes through
 * shownName first, so it ends before the score's column.
 */
#include "scores/results_parts.h"

#include "app/print.h"
#include "console/screen.h"

namespace zarn {

std::string shownName(std::string_view name) {
  std::string shown(name.substr(0, kShownNameLength));
  for (char& c : shown) {
    if (c == kCursorLeft) c = ' ';
  }
  return shown;
}

void drawTableRows(Console& console, const HighScoreTable& table, bool blank_first) {
  for (int r = 1; r <= kHighScoreRows; ++r) {
    const HighScoreEntry& row = table.rows[static_cast<size_t>(r - 1)];
    // Row r lands on screen row 10 + r, 1 giving 11. Blanking must come first, since its 53 blanks
    // cover the name's columns too.
    if (blank_first) {
      console.locate(10 + r, kNameColumn + 1);
      console.printLine(std::string(53, ' '));
    }
    console.locate(10 + r, kNameColumn);
    console.printLine(shownName(row.name));
    console.locate(10 + r, kScoreColumn);
    console.printNumberLine(row.score);
  }
}

void pressAnyKey(Console& console) {
  printAt(console, 23, 32, "Press any key...");
  pollUntilKey(console);
}

}  // namespace zarn
