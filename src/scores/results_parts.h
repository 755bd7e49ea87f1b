// The parts of the results screen that name entry draws again: the table's
// rows and the closing prompt. Called by showResultsScreen and by
// writeHighScoreFile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "scores/high_score_table.h"

namespace zarn {

// The table's name column runs from column 13 up to the score at column 63.
inline constexpr int kNameColumn = 13;
inline constexpr int kScoreColumn = 63;
inline constexpr size_t kShownNameLength = kScoreColumn - kNameColumn;

// What the table shows of a row's name: at most its first 50 bytes, so a
// long name from a hand-made file never reaches the score, and byte 29 as a
// blank, since printing it would move the cursor out of the column. The
// table itself keeps the whole name, and saves it so.
std::string shownName(std::string_view name);

// Draws the ten rows on screen rows 11 to 20 in the current colours: the
// shown name at kNameColumn, the score at kScoreColumn. With `blank_first`
// each row is first blanked from column 14 to 66, so an empty name leaves
// column 13 as it was: the table has always been redrawn this way.
void drawTableRows(Console& console, const HighScoreTable& table, bool blank_first);

// "Press any key..." at row 23, column 32 in the current colours, then polls
// until a key arrives (reserved arrow keys never do) and drops it.
void pressAnyKey(Console& console);

}  // namespace zarn
