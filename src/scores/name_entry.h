// The name entry that follows a qualifying score, and the save after it.
// Both run on the results screen as showResultsScreen drew it.
#pragma once

#include <string>

#include "app/app.h"
#include "scores/high_score_table.h"

namespace zarn {

// Asks for a name in the field at row 8, columns 22 to 39 (up to 18
// characters, Backspace, Enter ends), notes the row beside the table of the
// game in play (tableFileOf; rowNote), then locks that table (created as ten
// empty rows if it is new), reads it again into `table` (another player may
// have saved meanwhile), inserts the noted rows left behind
// (insertNotedRows) and the name with app.game.score, and runs
// writeHighScoreFile. Returns when the main menu is next. app.game is only
// read.
void enterHighScoreName(App& app, HighScoreTable& table);

// Replaces the file with the table and releases the file's lock, then
// redraws the table rows (rows 11 to 20) in 15 on 0, shows "Press any
// key..." at row 23, column 32 and waits for a key. A failing save goes to
// the error handler before anything is redrawn.
void writeHighScoreFile(Console& console, const HighScoreTable& table,
                        const std::string& file = kHighScoreFile);

}  // namespace zarn
