// The ten-row high-score table and its file "highscor.sys": twenty CR LF
// lines, a name line and a score line (" 1250 ") for each row, best first.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/data_files.h"
#include "app/pace.h"

namespace zarn {

class Console;

inline constexpr int kHighScoreRows = 10;

// The file of the table a game keeps its scores in. The built-in bank at the
// PC's pace keeps "highscor.sys", exactly as ever; every other bank and pace
// has a file of its own beside it, in the same format, so that no two kinds
// of game share a table: "highscor.pace2.sys" (".pace4", ".pace10",
// ".untimed") for the built-in bank, "pack-ID.sys" and "pack-ID.pace2.sys"
// and so on for the pack whose id is ID. `pack_id` is empty for the
// built-in bank; a pack's id is lower-case letters, digits and hyphens, so
// no two pairs ever give one name.
std::string highScoreFileName(std::string_view pack_id, Pace pace);

// The table of the game in play: of the bank and the pace of `app`.
std::string tableFileOf(const App& app);

struct HighScoreEntry {
  // Exactly as typed (0 to 18 bytes), or as found in the file, however
  // long (a hand-kept table may hold longer names than the screen shows),
  // up to the kLongestTextLine bytes that any line read keeps.
  std::string name;
  float score = 0;
};

struct HighScoreTable {
  // rows[0] is row 1, the best.
  std::array<HighScoreEntry, kHighScoreRows> rows;
};

// Reads all ten rows from the table `file` (by default "highscor.sys"). A
// name line loses its leading spaces and keeps the rest (commas and quotes
// included), so a save writes it back as it was; only a line longer than
// kLongestTextLine is cut to those bytes, the rest passed over and never
// held. A score line is the number at its start, the rest passed over, and
// one that holds no number reads as 0. Lines after the twentieth are not
// read. One with fewer than twenty lines fails with 62 (through the
// console's error handler). A missing "highscor.sys" fails with 53, as
// ever; any other table that does not exist yet (the first game of a pack
// or of a pace) reads as ten empty rows scoring 0.
HighScoreTable readHighScoreFile(Console& console, const std::string& file = kHighScoreFile);

// Puts `name` with `score` at the first row whose score is strictly below it
// (so it goes below equal scores), moving the rows under it down by one with
// their names; the old row 10 is dropped. A score that beats no row changes
// nothing.
void insertHighScore(HighScoreTable& table, std::string name, float score);

// A row as a note beside the table file (Console::keepNote): its name line
// and score line as the file has them. rowOfNote reads one back, the name
// exactly as noted; nullopt for a note that is not a row.
std::string rowNote(const HighScoreEntry& row);
std::optional<HighScoreEntry> rowOfNote(std::string_view note);

// Puts the rows that programs ended before their save left noted (a browser
// tab closed the moment after Enter) into `table`, oldest first, as
// insertHighScore does. Called under the table's lock, between its read
// and its save, which clears the notes. True when there were any.
bool insertNotedRows(Console& console, HighScoreTable& table, const std::string& file);

// When such rows are waiting, takes them into the table `file`: under the
// lock, read, insertNotedRows, save. Where there are none (always, but in a
// browser), it neither locks nor writes.
void takeInNotedRows(Console& console, const std::string& file);

// Replaces the table `file` with the table, whole or not at all: a failure
// goes to the error handler with its code (61 disk full, 67, 70 read-only
// file system, 75 read-only file or a directory of that name) and leaves
// the old file as it was.
void saveHighScoreFile(Console& console, const HighScoreTable& table,
                       const std::string& file = kHighScoreFile);

// Creates the table `file` as ten empty rows if it does not exist yet, so
// that it can be locked before a row goes in (name_entry.cc): two players
// saving a pack's first scores at once then take turns, and neither row is
// lost. Nothing for "highscor.sys", which the game never creates.
void createHighScoreFileIfMissing(Console& console, const std::string& file);

}  // namespace zarn
