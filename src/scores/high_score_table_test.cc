#include "scores/high_score_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scores/results_parts.h"
#include "testing/results_test_support.h"
#include "testing/tmpfs_test_support.h"

namespace zarn {
namespace {

// Turns the ConsoleError thrown by a failing step into its code, so a test can compare it as a
// number; 0 means the step came back normally. An exception of another type passes through and
// fails the test.
int failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const ConsoleError& e) {
    return e.code;
  }
  return 0;
}

// The console is built from the platform and the file system, and members are constructed in the
// order of declaration, so it has to stay last.
class TableFileTest : public ::testing::Test {
 protected:
  HeadlessPlatform platform;
  MemoryFileSystem files;
  Console console{platform, files};
};

TEST_F(TableFileTest, ReadingRules) {
  // Every pair of lines probes one reading rule: quotes and commas stay in a name, text after a
  // number is passed over, a bare line feed ends a line too, and " 200,5 " stops at the comma and
  // gives 200. The eleventh pair lies beyond the ten rows, so its 99999 must not turn up.
  files.files[kHighScoreFile] =
      "   Leading Spaces\r\n 1000 \r\n"
      "Smith, \"Jo\" & co\r\n  900 and the rest\r\n"
      "\r\n 800 \r\n"
      "   \r\n 700\r\n"
      "No number\r\nabc\r\n"
      "Empty score line\r\n\r\n"
      "Negative\r\n-40 \r\n"
      "Line feeds only\n 300 \n"
      "Tab\there \x82\r\n 200,5 \r\n"
      "Tenth\r\n 100 \r\n"
      "Twenty-first line\r\n 99999 \r\n";
  const HighScoreTable table = readHighScoreFile(console);
  const std::vector<TableRow> expected = {
      {"Leading Spaces", 1000},
      {"Smith, \"Jo\" & co", 900},
      {"", 800},
      {"", 700},
      {"No number", 0},
      {"Empty score line", 0},
      {"Negative", -40},
      {"Line feeds only", 300},
      {"Tab\there \x82", 200},
      {"Tenth", 100},
  };
  for (size_t r = 0; r < expected.size(); ++r) {
    EXPECT_EQ(table.rows[r].name, expected[r].name) << "row " << r + 1;
    EXPECT_EQ(table.rows[r].score, expected[r].score) << "row " << r + 1;
  }

  // A last line without its CR LF still counts.
  std::string file = tableFile(standardRows());
  file.resize(file.size() - 2);
  files.files[kHighScoreFile] = file;
  EXPECT_EQ(readHighScoreFile(console).rows[9].score, 100);
}

// A hand-kept table's long names are kept as read and saved back so: a
// name longer than the name column whole, one longer than any line is kept
// cut to kLongestTextLine bytes (the rest passed over, the next line read
// as the next). What the screen shows of them is shownName's.
TEST_F(TableFileTest, LongNameLinesAreSavedAsTheyWereRead) {
  struct Case {
    const char* what;
    std::string line;  // the name line in the file
    std::string kept;  // the name read and saved again
  };
  const std::string long_line = std::string(kLongestTextLine, 'W') + std::string(1000, 'X');
  const Case cases[] = {
      {"200 bytes", "  Ann " + std::string(194, 'a'), "Ann " + std::string(194, 'a')},
      {"longer than any line", long_line, long_line.substr(0, kLongestTextLine)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TableRow> rows = standardRows();
    rows[3].name = c.line;
    files.files[kHighScoreFile] = tableFile(rows);
    HighScoreTable table = readHighScoreFile(console);
    EXPECT_EQ(table.rows[3].name, c.kept);
    EXPECT_EQ(table.rows[3].score, rows[3].score);
    EXPECT_EQ(table.rows[4].name, rows[4].name);
    saveHighScoreFile(console, table);
    rows[3].name = c.kept;
    EXPECT_EQ(files.files[kHighScoreFile], tableFile(rows));
  }
}

// A row noted beside the table reads back as it was typed, leading spaces,
// commas and quotes included; a note that is no row reads as none.
TEST(RowNoteTest, ReadsBackAsNoted) {
  for (const HighScoreEntry& row :
       {HighScoreEntry{"  Ann, \"Q\"", 1250}, HighScoreEntry{"", 0}, HighScoreEntry{"Neg", -40}}) {
    std::optional<HighScoreEntry> back = rowOfNote(rowNote(row));
    ASSERT_TRUE(back) << row.name;
    EXPECT_EQ(back->name, row.name);
    EXPECT_EQ(back->score, row.score);
  }
  EXPECT_EQ(rowNote({"ANN", 1250}), "ANN\r\n 1250 \r\n");  // the file's own two lines
  for (const char* note : {"", "ANN", "ANN\r\n", "ANN\r\nno number\r\n"}) {
    EXPECT_FALSE(rowOfNote(note)) << note;
  }
}

TEST(HighScoreFileNameTest, EveryBankAndPaceHasItsOwnTable) {
  struct Case {
    const char* pack_id;
    int factor;
    const char* name;
  };
  const Case cases[] = {
      {"", 1, "highscor.sys"},         {"", 2, "highscor.pace2.sys"},
      {"", 10, "highscor.pace10.sys"}, {"", 0, "highscor.untimed.sys"},
      {"pace2", 1, "pack-pace2.sys"},  {"my-quiz", 4, "pack-my-quiz.pace4.sys"},
      {"x", 0, "pack-x.untimed.sys"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(highScoreFileName(c.pack_id, Pace{c.factor}), c.name);
  }
}

TEST(InsertHighScoreTest, RanksAndTies) {
  const std::vector<float> tens = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
  // Two rows hold 400 here. A new 400 passes both, because neither is strictly below it, and lands
  // before D with 300, giving "ABCNDEFGHI"; 401 already beats B and lands right after A.
  const std::vector<float> ties = {500, 400, 400, 300, 200, 100, 90, 80, 70, 60};
  struct Case {
    const std::vector<float>& scores;  // of rows A to J
    float score;                       // of the new row N
    const char* order;                 // the names afterwards
  };
  const Case cases[] = {
      {tens, 1050, "NABCDEFGHI"}, {tens, 950, "ANBCDEFGHI"},
      {tens, 850, "ABNCDEFGHI"},  {tens, 750, "ABCNDEFGHI"},
      {tens, 650, "ABCDNEFGHI"},  {tens, 550, "ABCDENFGHI"},
      {tens, 450, "ABCDEFNGHI"},  {tens, 350, "ABCDEFGNHI"},
      {tens, 250, "ABCDEFGHNI"},  {tens, 150, "ABCDEFGHIN"},
      {tens, 1000, "ANBCDEFGHI"}, {ties, 400, "ABCNDEFGHI"},
      {ties, 401, "ANBCDEFGHI"},  {ties, 61, "ABCDEFGHIN"},
      {ties, 60, "ABCDEFGHIJ"},  // beats nothing: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.score << " into " << c.scores[0]);
    HighScoreTable table;
    // Maps each one-letter name to its score. The letters are unique, so after the insertion a
    // lookup shows whether a row kept its own score while moving.
    std::map<std::string, float> score_of = {{"N", c.score}};
    for (size_t r = 0; r < 10; ++r) {
      table.rows[r] = {std::string(1, static_cast<char>('A' + r)), c.scores[r]};
      score_of[table.rows[r].name] = c.scores[r];
    }
    insertHighScore(table, "N", c.score);
    std::string order;
    for (const HighScoreEntry& row : table.rows) {
      order += row.name;
      EXPECT_EQ(row.score, score_of[row.name]) << row.name;  // names and scores move together
    }
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(TableFileTest, ExactBytesAndReadingBack) {
  HighScoreTable table;
  table.rows = {{{"", 10000},
                 {"Smith, \"Jo\"", 9000},
                 {"  Ann", 1250},
                 {"ANN", 1250},
                 {"Eighteen characters", 980},
                 {"Bo", 75},
                 {"", 0},
                 {"X", 0},
                 {"Y", 0},
                 {"Z", 0}}};
  saveHighScoreFile(console, table);
  // An empty name still takes up a line, which keeps every row at two lines. Scores are written
  // with a blank on either side.
  EXPECT_EQ(files.files[kHighScoreFile],
            "\r\n 10000 \r\n"
            "Smith, \"Jo\"\r\n 9000 \r\n"
            "  Ann\r\n 1250 \r\n"
            "ANN\r\n 1250 \r\n"
            "Eighteen characters\r\n 980 \r\n"
            "Bo\r\n 75 \r\n"
            "\r\n 0 \r\n"
            "X\r\n 0 \r\n"
            "Y\r\n 0 \r\n"
            "Z\r\n 0 \r\n");

  const HighScoreTable back = readHighScoreFile(console);
  for (size_t r = 0; r < 10; ++r) {
    // Leading spaces are the one thing a name loses on the way back.
    EXPECT_EQ(back.rows[r].name, r == 2 ? "Ann" : table.rows[r].name) << "row " << r + 1;
    EXPECT_EQ(back.rows[r].score, table.rows[r].score) << "row " << r + 1;
  }
}

// --- Real files ---------------------------------------------------------------

std::vector<std::string> entriesOf(const std::string& folder) {
  // Directory iteration has no fixed order, so the names are sorted to make lists comparable. A
  // stray temporary file would show up as an extra entry.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps the CR LF pairs as they are on disk. A file that can't be opened gives an
// empty string.
std::string bytesOf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Needs at least ten rows: the indexes are not checked.
HighScoreTable tableOf(const std::vector<TableRow>& rows) {
  HighScoreTable table;
  for (size_t r = 0; r < 10; ++r) table.rows[r] = {rows[r].name, rows[r].score};
  return table;
}

// Runs in a fresh folder of its own, which is also the current directory.
class PosixTableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "zarn-scores-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // The current directory belongs to the whole process, so the old one is kept for TearDown to
    // restore.
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  void TearDown() override {
    // Leaves the folder before deleting it. The error_code overload keeps a failed removal from
    // throwing.
    std::filesystem::current_path(old_cwd);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string folder;
  std::filesystem::path old_cwd;
  HeadlessPlatform platform;
  PosixFileSystem files;
  Console console{platform, files};
  // The old table is kept as file bytes, to be put on disk directly, and the new one as a
  // structure to save. They differ only in the first name.
  const std::string old_table = tableFile(standardRows());
  const HighScoreTable new_table = tableOf(rowsOfOne("New"));

  static std::vector<TableRow> rowsOfOne(const std::string& name) {
    std::vector<TableRow> rows = standardRows();
    rows[0].name = name;
    return rows;
  }
};

TEST_F(PosixTableFileTest, SaveReplacesTheFileAndLeavesNothingBeside) {
  std::ofstream(kHighScoreFile, std::ios::binary) << old_table;
  saveHighScoreFile(console, new_table);
  EXPECT_EQ(bytesOf(kHighScoreFile), tableFile(rowsOfOne("New")));
  EXPECT_EQ(entriesOf(folder), std::vector<std::string>{kHighScoreFile});
  EXPECT_EQ(readHighScoreFile(console).rows[0].name, "New");
}

TEST_F(PosixTableFileTest, FailuresRootStillMeets) {
  // Permission bits stop nothing for root, but the save refuses a read-only
  // file all the same, and nobody can replace a directory with a file.
  {
    SCOPED_TRACE("a directory in the file's place");
    ASSERT_TRUE(std::filesystem::create_directory(kHighScoreFile));
    EXPECT_EQ(failureOf([&] { readHighScoreFile(console); }), 75);
    EXPECT_EQ(failureOf([&] { saveHighScoreFile(console, new_table); }), 75);
    EXPECT_TRUE(std::filesystem::is_directory(kHighScoreFile));
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{kHighScoreFile});
    // Frees the name, so the next block can create an ordinary file there.
    std::filesystem::remove(kHighScoreFile);
  }
  {
    SCOPED_TRACE("a read-only file");
    std::ofstream(kHighScoreFile, std::ios::binary) << old_table;
    ASSERT_EQ(chmod(kHighScoreFile, 0444), 0);
    EXPECT_EQ(failureOf([&] { saveHighScoreFile(console, new_table); }), 75);
    EXPECT_EQ(bytesOf(kHighScoreFile), old_table);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{kHighScoreFile});
  }
}

using tmpfstest::inPrivateTmpfs;
using tmpfstest::kNotPermitted;

// Fills the disk of the current directory until it refuses another byte.
void fillDisk() {
  // The file is closed but not removed, so its space stays taken while the save runs.
  const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const std::string block(4096, 'x');
  // A partial write still counts as progress; the loop ends when write returns 0 or, on a full
  // disk, -1.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

TEST_F(PosixTableFileTest, FailuresOfARealDisk) {
  struct Case {
    const char* what;
    const char* options;
    std::function<void(const std::string& folder)> then;
    int code;
  };
  // With nr_inodes=2 the root directory uses one inode and the old table the other, which leaves
  // none for the temporary file.
  const Case cases[] = {
      {"disk full", "size=16k", [](const std::string&) { fillDisk(); }, 61},
      // Linux reports a file system out of inodes as full (ENOSPC), so no
      // room for another file shows as 61 too.
      {"no inode left", "size=64k,nr_inodes=2", [](const std::string&) {}, 61},
      {"read-only file system", "size=64k",
       [](const std::string& f) {
         // A remount changes the flags and keeps the contents, so the old table written earlier
         // can still be read and compared.
         mount("tmpfs", f.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k");
       },
       70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The callback's result is either the error code of the save or 210 to 212, which tell which
    // check went wrong and can't be mistaken for the expected 61 or 70.
    const int status = inPrivateTmpfs(folder, c.options, [&]() -> int {
      PosixFileSystem disk;
      // The old table has to be in place before the fault is set up, since afterwards the disk
      // would refuse it.
      if (disk.replaceFile(kHighScoreFile, old_table) != 0) return 210;
      c.then(folder);
      HeadlessPlatform p;
      Console child_console(p, disk);
      const int code = failureOf([&] { saveHighScoreFile(child_console, new_table); });
      if (bytesOf(kHighScoreFile) != old_table) return 211;
      for (const std::string& name : entriesOf(folder)) {
        if (name != kHighScoreFile && name != "filler") return 212;  // a temporary file left
      }
      return code;
    });
    // Skipping returns from the test at once, so the remaining cases are not tried either.
    if (status == kNotPermitted) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(status, c.code);
  }
}

}  // namespace
}  // namespace zarn
