// The results and high-score screen, the table file and name entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/app.h"

namespace zarn {

// Reads "highscor.sys", shows the banner, the table, the counters of
// app.game and the rating; runs name entry when the score beats row 10.
// Returns when the main menu is next.
void showResultsScreen(App& app);

// --- The parts of the screen that name entry draws again -----------------------

// The table's name column runs from column 13 up to the score at column 63.
inline constexpr int kNameColumn = 13;
inline constexpr int kScoreColumn = 63;
inline constexpr size_t kShownNameLength = kScoreColumn - kNameColumn;

// What the table shows of a row's name: at most its first 50 bytes, so a
// long name from a hand-made file never reaches the score, and byte 29 as a
// blank, since printing it would move the cursor out of the column. The
// table keeps no more of a name than this (kKeptNameLength).
std::string shownName(std::string_view name);

// "Press any key..." at row 23, column 32 in the current colours, then polls
// until a key arrives (reserved arrow keys never do) and drops it.
void pressAnyKey(Console& console);

}  // namespace zarn
