// The name entry that follows a qualifying score, and the save after it.
// Both run on the results screen as showResultsScreen drew it.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "scores/high_score_table.h"

namespace zarn {

// The table's name column runs from column 13 up to the score at column 63.
inline constexpr int kNameColumn = 13;
inline constexpr int kScoreColumn = 63;
inline constexpr size_t kShownNameLength = kScoreColumn - kNameColumn;

// What the table shows of a row's name: at most its first 50 bytes, so a
// long name from a hand-made file never reaches the score, and byte 29 as a
// blank, since printing it would move the cursor out of the column. The
// table itself keeps the name whole.
std::string shownName(std::string_view name);

// Asks for a name in the field at row 8, columns 22 to 39 (up to 18
// characters, Backspace, Enter ends), inserts it with app.game.score and
// runs writeHighScoreFile. Returns when the main menu is next. app.game is
// only read.
void enterHighScoreName(App& app, HighScoreTable& table);

// Redraws the table rows (rows 11 to 20) in 15 on 0, replaces the file with
// the table, shows "Press any key..." at row 23, column 32 and waits for a
// key. A failing save goes to the error handler before the prompt.
void writeHighScoreFile(Console& console, const HighScoreTable& table);

// "Press any key..." at row 23, column 32 in the current colours, then polls
// until a key arrives (reserved arrow keys never do) and drops it.
void pressAnyKey(Console& console);

}  // namespace zarn
