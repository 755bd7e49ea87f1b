/*
 * Checks the builders against exact bytes and exact error positions, then follows the shipped
 * score table along its whole path. That table is built from the asset source, compared byte for
 * byte, written to a temporary file and read back through Console. ZARN_SOURCE_DIR and
 * ZARN_GAME_DIR must be defined as string literals or the like when this is compiled, since the
 * shipped files are found through them.
 */
#include "data_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/file_system.h"
#include "console/headless/headless_platform.h"
#include "testing/data_files_test_support.h"

namespace zarn {
namespace {

// EXPECT is used because the ASSERT macros return without a value and so do not compile in a
// function that returns a string. If the build fails, the empty result makes the calling test fail
// too.
std::string shippedTable() {
  const std::string source = readWholeFile(std::string(ZARN_SOURCE_DIR) + "/assets/highscores.txt");
  std::string bytes;
  SourceError error;
  EXPECT_TRUE(buildHighScoreFile(source, "highscores.txt", &bytes, &error)) << error.describe();
  return bytes;
}

TEST(DataFilesTest, MonitorDatIsTheColorSetting) {
  EXPECT_EQ(readWholeFile(std::string(ZARN_GAME_DIR) + "/monitor.dat"), "1\r\n");
}

// The game rewrites highscor.sys in the game folder as it is played, so the
// build's bytes are checked as the build makes them from the source.
TEST(DataFilesTest, ShippedTableHasTheGamesExactBytes) {
  EXPECT_EQ(shippedTable(),
            "Ottoline Brask\r\n 1500 \r\n"
            "Quorix Hunter\r\n 1320 \r\n"
            "Tamsin Vey\r\n 1150 \r\n"
            "Candle Row Kid\r\n 980 \r\n"
            "Bram Vossberg\r\n 810 \r\n"
            "Needle Lane Nan\r\n 640 \r\n"
            "Mip the Archivist\r\n 490 \r\n"
            "Fennimore Gale\r\n 350 \r\n"
            "Tobin Kettleworth\r\n 220 \r\n"
            "Tallow Reach Tom\r\n 100 \r\n");
  EXPECT_FALSE(readWholeFile(std::string(ZARN_GAME_DIR) + "/highscor.sys").empty());
}

// The source mixes LF and CR LF and ends without a line end. Its last row is a lone 0, which must
// still give an empty name line before the score.
TEST(DataFilesTest, TableFormatEdgeCases) {
  // An empty name, names with commas, quotes and code page 437 letters, a
  // score of 0, equal scores, 7 digits, and comment lines.
  const std::string source =
      "# comment\n"
      "  Ärger, \"Q\"   9999999\n"
      "\n"
      "Tie 1  00500\nTie 2 500\r\n"
      "a 4\nb 3\nc 2\nd 1\ne 0\nf 0\n"
      "0";
  std::string bytes;
  SourceError error;
  ASSERT_TRUE(buildHighScoreFile(source, "t.txt", &bytes, &error)) << error.describe();
  // The escape \x8E stops by itself before the r, which is no hex digit; a letter from a to f
  // there would be taken into it.
  EXPECT_EQ(bytes,
            "\x8Erger, \"Q\"\r\n 9999999 \r\n"
            "Tie 1\r\n 500 \r\n"
            "Tie 2\r\n 500 \r\n"
            "a\r\n 4 \r\nb\r\n 3 \r\nc\r\n 2 \r\nd\r\n 1 \r\ne\r\n 0 \r\nf\r\n 0 \r\n"
            "\r\n 0 \r\n");
}

TEST(DataFilesTest, BadTableSourcesNameLineAndColumn) {
  const std::string nine = "a 9\nb 8\nc 7\nd 6\ne 5\nf 4\ng 3\nh 2\ni 1\n";
  struct Case {
    const char* what;
    std::string text;
    int line;
    int column;
    const char* message;
  };
  const Case cases[] = {
      {"nine rows", nine, 0, 0, "has 9 rows; the table needs ten"},
      {"eleven rows", nine + "j 0\nk 0\n", 11, 1, "more than ten rows"},
      {"rising score", nine + "j 10\n", 10, 3, "scores must not rise"},
      {"no score", nine + "just a name\n", 10, 8, "must be a whole number"},
      {"negative score", nine + "j -1\n", 10, 3, "must be a whole number"},
      {"eight digits", "a 12345678\n" + nine, 1, 3, "at most 7 digits"},
      {"name too long", "Nineteen characters 99\n" + nine, 1, 19, "at most 18 characters"},
      {"glyph code page 437 lacks", "Zo€ 99\n" + nine, 1, 3, "code page 437 lacks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    SourceError error;
    ASSERT_FALSE(buildHighScoreFile(c.text, "t.txt", &bytes, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    // Only a part of the message is compared, so the wording around it can change freely.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
}

TEST(DataFilesTest, TextFilesGetCrLfInCodePage437) {
  std::string bytes;
  SourceError error;
  ASSERT_TRUE(buildTextFile("1\n", "m.txt", &bytes, &error));
  EXPECT_EQ(bytes, "1\r\n");
  // The CR of the source must not be doubled, and the last line gets a line end it did not have.
  ASSERT_TRUE(buildTextFile("a\r\nÉ", "m.txt", &bytes, &error));
  EXPECT_EQ(bytes, "a\r\n\x90\r\n");
  EXPECT_FALSE(buildTextFile("ok\nno\t", "m.txt", &bytes, &error));
  EXPECT_EQ(error.describe(), "m.txt:2:3: a character that code page 437 lacks");
}

TEST(DataFilesTest, ShippedTableReadsBackThroughTheGamesReader) {
  const std::string path = ::testing::TempDir() + "highscor_readback.sys";
  {
    // The enclosing block closes the stream, so the bytes are on disk before the console opens the
    // file. Binary mode keeps the CR LF pairs as they are.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << shippedTable();
  }
  // The platform and file system are declared before the console that is given them, so they are
  // destroyed after it.
  HeadlessPlatform platform;
  PosixFileSystem files;
  Console console(platform, files);
  console.openInput(path);
  const std::pair<const char*, float> expected[] = {
      {"Ottoline Brask", 1500},   {"Quorix Hunter", 1320}, {"Tamsin Vey", 1150},
      {"Candle Row Kid", 980},    {"Bram Vossberg", 810},  {"Needle Lane Nan", 640},
      {"Mip the Archivist", 490}, {"Fennimore Gale", 350}, {"Tobin Kettleworth", 220},
      {"Tallow Reach Tom", 100},
  };
  // A row takes two reads, the name line and then the number line, so ten rows use up all twenty
  // lines.
  for (const auto& [name, score] : expected) {
    EXPECT_EQ(console.readText(), name);
    EXPECT_EQ(console.readNumber(), score);
  }
  // Nothing after the twentieth line: the next read runs past the end.
  try {
    console.readText();
    // Without this, a read that returned normally would let the test pass.
    ADD_FAILURE() << "a 21st line was read";
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.code, 62);
  }
  console.closeFiles();
  std::remove(path.c_str());
}

}  // namespace
}  // namespace zarn
