#include "scores/name_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "testing/results_test_support.h"

namespace zarn {
namespace {

constexpr const char* kCongratulations = "Congratulations!  You made it on the highscore list!";

// The 18 cells of the name field, as UTF-8.
std::string fieldText(const Screen& screen) { return cellsAt(screen, 8, 22, 18); }

TEST(NameEntryTest, TheFieldBeforeTheFirstKey) {
  ResultsRig rig;
  rig.setGame(5000, 20, 23);
  EXPECT_FALSE(rig.run({}));
  ASSERT_EQ(rig.waits.size(), 1u);
  const Screen& s = rig.waits[0];
  ExpectedScreen rows;
  rows.put(7, 10, kCongratulations, 15).put(8, 10, "Enter Name: ", 15);
  EXPECT_EQ(s.rowUtf8(7), rows.rowUtf8(7));
  EXPECT_EQ(s.rowUtf8(8), rows.rowUtf8(8));
  EXPECT_EQ(s.at(7, 10).attr, 0x0F);
  EXPECT_EQ(s.at(8, 21).attr, 0x0F);
  for (int col = 22; col <= 39; ++col) EXPECT_EQ(s.at(8, col).attr, 0x70) << col;
  EXPECT_EQ(attrBackground(s.at(8, 40).attr), 0);
  EXPECT_EQ(s.cursorRow(), 8);
  EXPECT_EQ(s.cursorCol(), 22);
  // Nothing else yet: no prompt, the table as read.
  EXPECT_EQ(s.rowUtf8(23), std::string(80, ' '));
  EXPECT_EQ(s.rowUtf8(11), resultsFrame(standardRows()).rowUtf8(11));
}

TEST(NameEntryTest, FieldKeys) {
  const std::string eighteen = "ABCDEFGHIJKLMNOPQR";
  struct Case {
    const char* what;
    std::vector<Key> keys;  // Enter is added
    std::string name;       // as saved (bytes)
    std::string field;      // as shown (UTF-8), trailing blanks left off
  };
  auto keys = [](std::string_view chars) { return typed(chars); };
  const Case cases[] = {
      {"empty name", {}, "", ""},
      {"eighteen", keys(eighteen), eighteen, eighteen},
      {"the nineteenth dropped", keys(eighteen + "ST"), eighteen, eighteen},
      {"backspace at 0", keys("\b\bAB"), "AB", "AB"},
      {"backspace after", keys("ABC\b\bD"), "AD", "AD"},
      {"backspace frees a place", keys(eighteen + "S\bZ"), "ABCDEFGHIJKLMNOPQZ",
       "ABCDEFGHIJKLMNOPQZ"},
      {"all gone", keys("AB\b\b\b"), "", ""},
      {"leading spaces kept", keys("  Al"), "  Al", "  Al"},
      {"keys without a character",
       {scanKey(scan::kF1), scanKey(scan::kUp), scanKey(scan::kHome), "A", scanKey(scan::kDelete)},
       "A",
       "A"},
      {"control characters", keys("\x01\x1b\t\nB\x7f\x1d\xff"), "B", "B"},
      {"code page 437 letters", keys("Ren\x82\xE1"), "Ren\x82\xE1", "René\u00DF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultsRig rig;
    rig.setGame(5000, 20, 23);
    std::vector<Key> name_keys = c.keys;
    name_keys.push_back("\r");
    ASSERT_TRUE(rig.run({name_keys, {" "}}));
    ASSERT_EQ(rig.waits.size(), 2u);
    const Screen& s = rig.waits[1];
    std::string field = c.field;
    size_t shown = 0;
    for (size_t pos = 0; pos < field.size(); ++shown) decodeUtf8(field, &pos);
    field += std::string(18 - shown, ' ');
    EXPECT_EQ(fieldText(s), field);
    for (int col = 22; col <= 39; ++col) EXPECT_EQ(s.at(8, col).attr, 0x70) << col;
    // Nothing ever shows past the field.
    EXPECT_EQ(s.at(8, 40), (Cell{' ', s.at(8, 41).attr}));
    EXPECT_EQ(attrBackground(s.at(8, 40).attr), 0);
    // Row 1 of the file is the new name.
    EXPECT_EQ(rig.file().substr(0, c.name.size() + 10), c.name + "\r\n 5000 \r\n");
  }
}

TEST(NameEntryTest, InsertRedrawSaveAndBack) {
  ResultsRig rig;
  rig.setGame(650, 7, 10);
  ASSERT_TRUE(rig.run({typed("Wren\r"), {" "}}));
  ASSERT_EQ(rig.waits.size(), 2u);

  std::vector<TableRow> rows = standardRows();
  rows.insert(rows.begin() + 4, TableRow{"Wren", 650});
  rows.pop_back();
  EXPECT_EQ(rig.file(),
            "Row 1\r\n 1000 \r\nRow 2\r\n 900 \r\nRow 3\r\n 800 \r\nRow 4\r\n 700 \r\n"
            "Wren\r\n 650 \r\nRow 5\r\n 600 \r\nRow 6\r\n 500 \r\nRow 7\r\n 400 \r\n"
            "Row 8\r\n 300 \r\nRow 9\r\n 200 \r\n");
  EXPECT_EQ(rig.files.replace_count, 1);

  ExpectedScreen expected = resultsFrame(rows);
  expected.put(5, 1, "         Questions Answered:      Questions Correct:      Score:", 1);
  expected.put(5, 29, " 9 ", 1).put(5, 53, " 7 ", 1).put(5, 65, " 650 ", 1);
  expected.put(6, 22, "You rank a beginner Zarnovelle fan.", 15);
  expected.put(7, 10, kCongratulations, 15).put(8, 10, "Enter Name: ", 15).put(8, 22, "Wren", 0);
  expected.put(23, 32, "Press any key...", 15);
  // The field keeps its light grey: check it apart, then the rest.
  const Screen& s = rig.waits[1];
  for (int col = 22; col <= 39; ++col) EXPECT_EQ(attrBackground(s.at(8, col).attr), 7) << col;
  Screen rest = s;
  for (int col = 22; col <= 39; ++col) rest.at(8, col).attr &= 0x0F;
  expected.expectMatches(rest);

  EXPECT_EQ(rig.app.game.score, 650);
  EXPECT_EQ(rig.app.game.correct_count, 7);
  EXPECT_EQ(rig.app.game.question_number, 10);
}

TEST(NameEntryTest, HandMadeNamesStayInTheirColumnAndAreSavedWhole) {
  const std::string long_name(60, 'L');
  const std::string cursor_moves = "Tab\x1d\x1d\x1dX";  // byte 29 would move the cursor
  std::vector<TableRow> rows = standardRows();
  rows[2].name = long_name;
  rows[5].name = cursor_moves;
  ResultsRig rig(rows);
  rig.setGame(2000, 30, 40);
  ASSERT_TRUE(rig.run({typed("Top\r"), {" "}}));
  ASSERT_EQ(rig.waits.size(), 2u);
  // Before and after the save the name stops at column 62, clear of the score.
  ExpectedScreen before;
  before.put(13, 11, "│", 1).put(13, 13, std::string(50, 'L'), 15).put(13, 63, " 800 ", 15);
  before.put(13, 70, "│", 1);
  EXPECT_EQ(rig.waits[0].rowUtf8(13), before.rowUtf8(13));
  ExpectedScreen after;
  after.put(14, 11, "│", 1).put(14, 13, std::string(50, 'L'), 15).put(14, 63, " 800 ", 15);
  after.put(14, 70, "│", 1);
  EXPECT_EQ(rig.waits[1].rowUtf8(14), after.rowUtf8(14));
  // The table keeps the whole of a longer name.
  EXPECT_NE(rig.file().find("\r\n" + long_name + "\r\n 800 \r\n"), std::string::npos);
  for (int wait = 0; wait < 2; ++wait) {
    const int row = 16 + wait;  // row 6, then row 7 after the insertion
    EXPECT_EQ(cellsAt(rig.waits[wait], row, 1, 22), "          │ Tab   X   ") << wait;
  }
  EXPECT_NE(rig.file().find("\r\n" + cursor_moves + "\r\n 500 \r\n"), std::string::npos);
}

// Every failure of the save goes to the error handler with its code before
// the rows are redrawn (the file is written first, so a program closed right
// after Enter keeps the row), and the old file stays whole.
TEST(NameEntryTest, FailedSaveKeepsTheOldTable) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> fault;
    int code;
  };
  const Case cases[] = {
      {"disk full", [](MemoryFileSystem& fs) { fs.replace_error = ENOSPC; }, 61},
      {"no room for a file", [](MemoryFileSystem& fs) { fs.replace_error = EMFILE; }, 67},
      {"read-only file", [](MemoryFileSystem& fs) { fs.read_only.insert(kHighScoreFile); }, 75},
      {"a directory of that name", [](MemoryFileSystem& fs) { fs.folders.insert(kHighScoreFile); },
       75},
      {"write-protected disk", [](MemoryFileSystem& fs) { fs.replace_error = EROFS; }, 70},
      {"locked by another program too long", [](MemoryFileSystem& fs) { fs.lock_error = EAGAIN; },
       70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultsRig rig;
    const std::string old_file = rig.file();
    rig.setGame(5000, 20, 23);
    // The fault appears while the name is typed, after the table was read.
    rig.at_wait = [&](size_t n) {
      if (n == 1) c.fault(rig.files);
    };
    EXPECT_EQ(rig.failureOf({typed("Wren\r"), {" "}}), c.code);
    EXPECT_EQ(rig.file(), old_file);
    EXPECT_EQ(rig.files.replace_count, 0);
    const Screen& s = rig.console.screen();
    EXPECT_EQ(s.rowBytes(11).substr(12, 5), "Row 1");  // not redrawn with the new row
    EXPECT_EQ(s.rowUtf8(23), std::string(80, ' '));
  }
}

// Another player saves while this one types: the new row goes into the
// table as the file holds it then, so both names stay, and the screen shows
// that table. The lock is gone by the time the prompt waits.
TEST(NameEntryTest, ASaveByAnotherPlayerMeanwhileIsKept) {
  struct Case {
    const char* what;
    std::vector<TableRow> theirs;  // the table the other player saved
    std::vector<TableRow> saved;   // ours, after the insertion
  };
  std::vector<TableRow> with_other = standardRows();
  with_other.insert(with_other.begin(), TableRow{"Other", 3000});
  with_other.pop_back();
  std::vector<TableRow> both = with_other;
  both.insert(both.begin() + 1, TableRow{"Wren", 2000});
  both.pop_back();
  std::vector<TableRow> full(10, TableRow{"Best", 9000});
  const Case cases[] = {
      {"both names", with_other, both},
      {"ours no longer beats row 10", full, full},
      {"nobody else saved", standardRows(),
       [] {
         std::vector<TableRow> rows = standardRows();
         rows.insert(rows.begin(), TableRow{"Wren", 2000});
         rows.pop_back();
         return rows;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultsRig rig;
    rig.setGame(2000, 20, 23);
    rig.files.on_lock = [&](MemoryFileSystem& fs) {
      fs.files[kHighScoreFile] = tableFile(c.theirs);
    };
    bool unlocked_at_prompt = false;
    rig.at_wait = [&](size_t n) {
      if (n == 2) unlocked_at_prompt = rig.files.locked.empty();
    };
    ASSERT_TRUE(rig.run({typed("Wren\r"), {" "}}));
    EXPECT_EQ(rig.file(), tableFile(c.saved));
    EXPECT_TRUE(unlocked_at_prompt);
    for (int r = 1; r <= kHighScoreRows; ++r) {
      EXPECT_EQ(rig.waits[1].rowBytes(10 + r).substr(12, 5),
                (c.saved[r - 1].name + "    ").substr(0, 5))
          << r;
    }
  }
}

// The row is noted beside the table before the save waits for the lock (a
// browser tab closed then keeps it), and the save clears the note.
TEST(NameEntryTest, TheRowIsNotedBeforeTheLockAndTheSaveClearsTheNote) {
  ResultsRig rig;
  rig.setGame(2000, 20, 23);
  std::vector<std::string> noted_at_lock;
  rig.files.on_lock = [&](MemoryFileSystem& fs) { noted_at_lock = fs.notes[kHighScoreFile]; };
  ASSERT_TRUE(rig.run({typed("Wren\r"), {" "}}));
  EXPECT_EQ(noted_at_lock, std::vector<std::string>{rowNote({"Wren", 2000})});
  EXPECT_EQ(rig.files.notes.count(kHighScoreFile), 0u);
  std::vector<TableRow> rows = standardRows();
  rows.insert(rows.begin(), TableRow{"Wren", 2000});
  rows.pop_back();
  EXPECT_EQ(rig.file(), tableFile(rows));
}

// Rows noted by programs that ended before their save (browser tabs closed
// the moment after Enter) go into the table at the next save, or the next
// showing of the table, oldest first and above a row typed later of the
// same score; once, and a note that is no row is dropped. Nothing is
// locked or written when none wait.
TEST(NameEntryTest, RowsLeftNotedGoIntoTheTableOnce) {
  struct Case {
    const char* what;
    float score;                     // this game's
    std::vector<std::string> notes;  // left behind
    bool while_typing;               // left while the name is typed, else before the showing
    bool taken_meanwhile;            // by another program, while this one waited for the lock
    std::vector<TableRow> saved;     // the file afterwards
    int saves;                       // and locks
  };
  auto rowsWith = [](std::vector<TableRow> added) {
    std::vector<TableRow> rows = standardRows();
    for (const TableRow& row : added) {
      auto at = std::find_if(rows.begin(), rows.end(),
                             [&](const TableRow& r) { return r.score < row.score; });
      rows.insert(at, row);
      rows.pop_back();
    }
    return rows;
  };
  const std::vector<std::string> two = {rowNote({"Gone", 1500}), rowNote({"Also gone", 850})};
  const std::vector<TableRow> all_three =
      rowsWith({{"Gone", 1500}, {"Also gone", 850}, {"Wren", 850}});
  const Case cases[] = {
      {"left while the name is typed", 850, two, true, false, all_three, 1},
      {"left before the showing, then a name", 850, two, false, false, all_three, 2},
      {"at the table's showing",
       0,
       {rowNote({"Gone", 1500})},
       false,
       false,
       rowsWith({{"Gone", 1500}}),
       1},
      {"a note that is no row",
       0,
       {"no line end", rowNote({"Gone", 150})},
       false,
       false,
       rowsWith({{"Gone", 150}}),
       1},
      {"taken in by another program first",
       0,
       {rowNote({"Gone", 1500})},
       false,
       true,
       standardRows(),
       0},
      {"none waiting", 0, {}, false, false, standardRows(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultsRig rig;
    rig.setGame(c.score, 10, 12);
    if (!c.while_typing) rig.files.left_behind[kHighScoreFile] = c.notes;
    rig.at_wait = [&](size_t n) {
      if (n == 1 && c.while_typing) rig.files.left_behind[kHighScoreFile] = c.notes;
    };
    int locks = 0;
    rig.files.on_lock = [&](MemoryFileSystem& fs) {
      ++locks;
      if (c.taken_meanwhile) fs.left_behind.clear();
    };
    const std::vector<Key> name = c.score > 0 ? typed("Wren\r") : std::vector<Key>{" "};
    ASSERT_TRUE(rig.run({name, {" "}}));
    EXPECT_EQ(rig.file(), tableFile(c.saved));
    EXPECT_EQ(rig.files.replace_count, c.saves);
    EXPECT_EQ(locks, c.taken_meanwhile ? 1 : c.saves);
    EXPECT_TRUE(rig.files.left_behind[kHighScoreFile].empty());
    // Shown as saved.
    EXPECT_EQ(rig.waits.back().rowBytes(11).substr(12, 5), (c.saved[0].name + "    ").substr(0, 5));
  }
}

// A pack's table (or a pace's) is a file of its own, by the bank's id and
// the pace: read as ten empty rows until its first score, created then, and
// never the built-in table.
TEST(NameEntryTest, APacksTableIsItsOwnAndIsMadeAtItsFirstScore) {
  struct Case {
    const char* what;
    std::string pack_id;
    Pace pace;
    std::string file;
  };
  const Case cases[] = {
      {"a pack at the PC's pace", "fog-and-light", Pace{}, "pack-fog-and-light.sys"},
      {"a pack at pace 2", "fog-and-light", Pace{2}, "pack-fog-and-light.pace2.sys"},
      {"the built-in bank untimed", "", Pace{0}, "highscor.untimed.sys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultsRig rig;
    const std::string builtin = rig.file();
    rig.app.pack_id = c.pack_id;
    rig.app.pace = c.pace;
    EXPECT_EQ(tableFileOf(rig.app), c.file);
    // The viewer shows the empty table and makes no file.
    rig.setGame(0, 0, 0);
    ASSERT_TRUE(rig.run({{" "}}));
    const ExpectedScreen empty = resultsFrame(std::vector<TableRow>(10, TableRow{"", 0}));
    for (int row = 11; row <= 20; ++row)
      EXPECT_EQ(rig.waits[0].rowUtf8(row), empty.rowUtf8(row)) << row;
    EXPECT_FALSE(rig.files.files.contains(c.file));
    // Any score beats an empty row; the save makes the file.
    rig.setGame(150, 2, 5);
    ASSERT_TRUE(rig.run({typed("Wren\r"), {" "}}));
    std::vector<TableRow> saved(10, TableRow{"", 0});
    saved[0] = TableRow{"Wren", 150};
    EXPECT_EQ(rig.files.files[c.file], tableFile(saved));
    EXPECT_EQ(rig.files.create_count, 1);
    EXPECT_EQ(rig.file(), builtin);  // the built-in table, byte for byte
  }
}

// Two players make a pack's first scores at once: the table is created by
// one of them, whole, and both rows go in, one after the other under the
// lock.
TEST(NameEntryTest, TwoFirstScoresOfAPackAtOnceAreBothKept) {
  ResultsRig rig;
  rig.app.pack_id = "fog";
  rig.setGame(150, 2, 5);
  std::vector<TableRow> theirs(10, TableRow{"", 0});
  theirs[0] = TableRow{"Other", 300};
  // The other player's save lands just as this one finds no table.
  rig.files.on_create = [&](MemoryFileSystem& fs) { fs.files["pack-fog.sys"] = tableFile(theirs); };
  ASSERT_TRUE(rig.run({typed("Wren\r"), {" "}}));
  std::vector<TableRow> both = theirs;
  both[1] = TableRow{"Wren", 150};
  EXPECT_EQ(rig.files.files["pack-fog.sys"], tableFile(both));
  EXPECT_EQ(rig.files.create_count, 0);
}

// The built-in table is never created: missing, it still ends the run with
// 53 before anything is drawn.
TEST(NameEntryTest, TheBuiltInTableIsNeverMade) {
  ResultsRig rig;
  rig.files.files.erase(kHighScoreFile);
  rig.setGame(150, 2, 5);
  EXPECT_EQ(rig.failureOf({typed("Wren\r"), {" "}}), 53);
  EXPECT_FALSE(rig.files.files.contains(kHighScoreFile));
}

}  // namespace
}  // namespace zarn
