/*
 * Checks screen sources and image files against each other: cells go out as text or bytes and come
 * back equal, faulty input is refused, and the shipped images match their sources under assets.
 * The text fault cases start from one valid empty picture with a line replaced or its end changed,
 * so their line numbers depend on its fixed layout. The lossy and partial flags start at the
 * opposite of the expected value, which proves that the call wrote them.
 */
#include "screen_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/file_system.h"
#include "console/headless/headless_platform.h"
#include "testing/data_files_test_support.h"

namespace zarn {
namespace {

// A failed parse is recorded but does not stop the test: the caller still gets the cells as the
// parser left them, so its own comparison may fail too.
ScreenCells parseOrDie(const std::string& text) {
  ScreenCells cells;
  SourceError error;
  EXPECT_TRUE(parseScreenSource(text, "test.txt", &cells, &error)) << error.describe();
  return cells;
}

// An empty picture, for the error cases: glyph rows on lines 2-26, the
// foreground heading on line 28 and its rows on 29-53, the background
// heading on line 55 and its rows on 56-80.
std::string minimalSource() {
  std::string text = "== glyphs ==\n";
  for (int i = 0; i < 25; ++i) text += "\n";
  text += "\n== foreground, blank = 7 ==\n";
  for (int i = 0; i < 25; ++i) text += "\n";
  text += "\n== background, blank = 0 ==\n";
  for (int i = 0; i < 25; ++i) text += "\n";
  return text;
}

std::string withLine(std::string text, int line_no, const std::string& line) {
  size_t start = 0;
  for (int i = 1; i < line_no; ++i) start = text.find('\n', start) + 1;
  size_t end = text.find('\n', start);
  return text.replace(start, end - start, line);
}

TEST(ScreenSourceTest, EveryByteAndAttributeSurvivesTextAndBuild) {
  // Bytes 1-254 in every colour, background and blink combination.
  ScreenCells cells;
  for (int i = 0; i < kRows * kCols; ++i) {
    // Leaves out 0 and 255, which come back as spaces and would break the comparison of cells.
    cells[i].ch = static_cast<unsigned char>(1 + i % 254);
    // 7 shares no factor with 256, so 256 cells in a row take each attribute once. Cell 19 is the
    // first to blink: 19 * 7 = 133 = 0x85.
    cells[i].attr = static_cast<unsigned char>((i * 7) % 256);
  }
  bool lossy = true;
  const std::string text = formatScreenSource(cells, &lossy);
  EXPECT_FALSE(lossy);
  const ScreenCells back = parseOrDie(text);
  EXPECT_EQ(back, cells);
  EXPECT_EQ(formatScreenSource(back), text);
  EXPECT_NE(text.find("== blink ==\n"), std::string::npos);

  ScreenCells decoded;
  std::string error;
  bool partial = true;
  ASSERT_TRUE(decodeScreenImage(encodeScreenImage(cells), &decoded, &error, &partial)) << error;
  EXPECT_FALSE(partial);
  EXPECT_EQ(decoded, cells);
}

TEST(ScreenSourceTest, CanonicalFormLeavesOutWhatIsImplied) {
  ScreenCells cells;
  cells.fill(Cell{' ', 0x1F});  // bright white on blue, so F and 1 are the blanks
  cells[0] = Cell{'A', 0x1E};
  bool lossy = true;
  const std::string text = formatScreenSource(cells, &lossy);
  EXPECT_FALSE(lossy);
  // The heading and its line end take 13 characters, so 16 also cover A, its line end and the
  // empty row 2; the 79 blanks after A are not written.
  EXPECT_EQ(text.substr(0, 16), "== glyphs ==\nA\n\n");
  EXPECT_NE(text.find("== foreground, blank = F ==\nE\n\n"), std::string::npos);
  EXPECT_NE(text.find("== background, blank = 1 ==\n\n"), std::string::npos);
  EXPECT_EQ(text.find("blink"), std::string::npos);
  EXPECT_EQ(parseOrDie(text), cells);

  // Bytes 0 and 255 have no glyph of their own: written as spaces, flagged.
  cells[1].ch = 0;
  formatScreenSource(cells, &lossy);
  EXPECT_TRUE(lossy);
}

TEST(ScreenSourceTest, AcceptsLooseSpellings) {
  // Layers in another order, CR LF line ends, digits where a blank would do,
  // trailing blanks, no final line end: the same image as the canonical text.
  ScreenCells cells;
  cells.fill(Cell{' ', 0x07});
  cells[kCols + 2] = Cell{0xDB, 0x9C};  // row 2, column 3: a blinking light red block on blue
  // A layer whose 25th row is left open: what follows it ends that row.
  auto layer = [](const std::string& heading, const std::string& row2) {
    // The second CR LF ends the empty row 1. Each of the 23 passes below then ends one row and
    // opens the next, so the text stops inside row 25.
    std::string text = heading + "\r\n\r\n" + row2;
    for (int row = 3; row <= 25; ++row) text += "\r\n";
    return text;
  };
  // The two spaces at the very end matter: a final line end starts no further line, so without
  // them the glyph layer would have only 24 rows. The other layers need one line end to close row
  // 25; the second one after the blink layer is an optional empty line.
  const std::string loose = "\r\n" + layer("== background, blank = 0 ==", "0010") + "\r\n" +
                            layer("== blink ==", "  *") + "\r\n\r\n" +
                            layer("== foreground, blank = 7 ==", "77C") + "\r\n" +
                            layer("== glyphs ==", "  █    ") + "  ";
  EXPECT_EQ(formatScreenSource(parseOrDie(loose)), formatScreenSource(cells));
}

TEST(ScreenSourceTest, BadSourcesNameFileLineAndColumn) {
  const std::string base = minimalSource();
  struct Case {
    const char* what;
    std::string text;
    int line;
    int column;
    const char* message;
  };
  const Case cases[] = {
      {"glyph row too long", withLine(base, 4, std::string(80, 'x') + "y"), 4, 81,
       "row 3 of the glyphs is longer than 80 columns"},
      {"colour row too long", withLine(base, 30, std::string(81, '7')), 30, 81,
       "row 2 of the foreground is longer than 80 columns"},
      {"glyph code page 437 lacks", withLine(base, 2, "ab€"), 2, 3,
       "U+20AC '€' is not a code page 437 glyph"},
      {"tab in the glyphs", withLine(base, 26, "\t"), 26, 1, "U+0009 is not a code page 437 glyph"},
      {"malformed UTF-8", withLine(base, 3, "ok\xC3"), 3, 3, "malformed UTF-8"},
      {"unknown foreground letter", withLine(base, 29, "  G"), 29, 3,
       "unknown foreground colour U+0047 'G'"},
      {"lower-case colour letter", withLine(base, 29, "a"), 29, 1,
       "unknown foreground colour U+0061 'a'"},
      {"bright background", withLine(base, 60, "0009"), 60, 4,
       "background colour U+0039 '9' is not 0-7"},
      {"unknown blank in a heading", withLine(base, 28, "== foreground, blank = X =="), 28, 24,
       "unknown foreground colour U+0058 'X'"},
      {"misspelt heading", withLine(base, 28, "== forground, blank = 7 =="), 28, 1,
       "expected a layer heading"},
      {"repeated layer", withLine(base, 55, "== glyphs =="), 55, 1,
       "the glyphs layer appears twice"},
      {"short layer", base.substr(0, base.size() - 2), 55, 1,
       "the background layer has only 23 of its 25 rows"},
      {"missing layer", base.substr(0, base.find("\n== background")), 0, 0,
       "the background layer is missing"},
      {"unknown blink mark", base + "== blink ==\n  x\n" + std::string(24, '\n'), 82, 3,
       "unknown blink mark U+0078 'x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenCells cells;
    SourceError error;
    ASSERT_FALSE(parseScreenSource(c.text, "pic.txt", &cells, &error));
    EXPECT_EQ(error.file, "pic.txt");
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
  SourceError error{"pic.txt", 4, 81, "too long"};
  EXPECT_EQ(error.describe(), "pic.txt:4:81: too long");
}

TEST(ScreenSourceTest, DecodeChecksTheHeaderLikeTheGame) {
  ScreenCells cells;
  std::string error;
  EXPECT_FALSE(decodeScreenImage("\xFD\x00\xB8", &cells, &error));
  EXPECT_NE(error.find("shorter than the 7-byte header"), std::string::npos);

  // Says 4000 bytes, holds 3999.
  std::string image = encodeScreenImage(ScreenCells{});
  image.pop_back();
  EXPECT_FALSE(decodeScreenImage(image, &cells, &error));
  EXPECT_NE(error.find("4000"), std::string::npos);

  // Two bytes at offset 162 (row 2, column 2); the rest stays blank.
  const std::string part = std::string("\xFD\x00\xB8\xA2\x00\x02\x00", 7) + "Z\x4E";
  // The header above is given an explicit length of 7 because its zero bytes would otherwise end
  // the string. At two bytes a cell, offset 162 is cell 81, or kCols + 1.
  bool partial = false;
  ASSERT_TRUE(decodeScreenImage(part, &cells, &error, &partial));
  EXPECT_TRUE(partial);
  EXPECT_EQ(cells[kCols + 1], (Cell{'Z', 0x4E}));
  EXPECT_EQ(cells[0], Cell{});
}

class ShippedImageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedImageTest, BuiltFromItsSourceWithAFullScreenHeader) {
  const std::string name = GetParam();
  const std::string bytes = readWholeFile(std::string(ZARN_GAME_DIR) + "/" + name);
  const std::string source =
      readWholeFile(std::string(ZARN_SOURCE_DIR) + "/assets/" + name + ".txt");
  // Stops the test on a wrong size, since the next lines index into bytes. 4007 is the 7-byte
  // header plus 25 * 80 cells of 2 bytes.
  ASSERT_EQ(bytes.size(), 4007u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFD);
  EXPECT_EQ(bytes.substr(3, 4), std::string("\x00\x00\xA0\x0F", 4));  // offset 0, length 4000

  ScreenCells cells;
  std::string error;
  ASSERT_TRUE(decodeScreenImage(bytes, &cells, &error)) << error;
  bool lossy = true;
  // The match is exact, so a source that gives the same cells in a loose spelling fails here too.
  // Running it through scrtool build and then scrtool text gives the canonical spelling.
  EXPECT_EQ(formatScreenSource(cells, &lossy), source);
  EXPECT_FALSE(lossy);

  // The game's own loader puts the same cells on its screen.
  HeadlessPlatform platform;
  PosixFileSystem files;
  Console console(platform, files);
  console.loadScreenImage(std::string(ZARN_GAME_DIR) + "/" + name);
  EXPECT_EQ(console.screen().cells(), cells);
}

INSTANTIATE_TEST_SUITE_P(GameData, ShippedImageTest,
                         ::testing::Values("001.scr", "001.sci", "003.scr"), [](const auto& info) {
                           std::string n = info.param;
                           // Test names cannot contain a dot, so 001.scr becomes image_001_scr. A
                           // new file name needs its dot at index 3.
                           n[3] = '_';
                           return "image_" + n;
                         });

TEST(ShippedTitleTest, TitlesLeaveThePromptRowCalmAndMonoUsesGreysOnly) {
  for (const char* name : {"001.scr", "001.sci"}) {
    SCOPED_TRACE(name);
    ScreenCells cells;
    std::string error;
    ASSERT_TRUE(
        decodeScreenImage(readWholeFile(std::string(ZARN_GAME_DIR) + "/" + name), &cells, &error));
    // "Press any key..." goes at row 23, column 1 in yellow on the
    // background there: the whole row is black and empty.
    for (int col = 0; col < kCols; ++col) {
      // Row 23 is index 22 counted from 0, so this covers cells 1760 to 1839.
      const Cell& cell = cells[22 * kCols + col];
      EXPECT_EQ(cell.ch, ' ') << "column " << col + 1;
      EXPECT_EQ(attrBackground(cell.attr), 0) << "column " << col + 1;
    }
  }
  ScreenCells mono;
  std::string error;
  ASSERT_TRUE(
      decodeScreenImage(readWholeFile(std::string(ZARN_GAME_DIR) + "/001.sci"), &mono, &error));
  const std::set<int> greys = {0, 7, 8, 15};
  for (const Cell& cell : mono) {
    EXPECT_TRUE(greys.count(attrForeground(cell.attr))) << int(cell.attr);
    EXPECT_TRUE(greys.count(attrBackground(cell.attr))) << int(cell.attr);
  }
}

}  // namespace
}  // namespace zarn
