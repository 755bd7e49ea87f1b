#include "errors/error_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"

namespace zarn {
namespace {

class ErrorScreenTest : public ::testing::Test {
 protected:
  // Declared before `console`, which is built from both: members are constructed in this order and
  // destroyed in reverse.
  HeadlessPlatform platform;
  MemoryFileSystem files;
  Console console{platform, files};

  ErrorScreenTest() {
    console.setErrorHandler([this](int code) { showErrorScreen(console, code); });
  }

  // Fails with `code`; the exit status the error screen ended with.
  int failWith(int code) {
    try {
      console.fail(code);
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
    // Reached only if fail() returns without throwing; -1 then differs from the 0 the tests
    // expect.
    return -1;
  }

  std::string row(int r) {
    std::string text = console.screen().rowUtf8(r);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is "".
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST(ErrorScreenReportTest, ShowsTheReportForEachKindOfCode) {
  struct Case {
    int code;
    std::vector<std::string> rows;  // rows 1, 2, ... to the cursor
  };
  // One code for each branch of the report: 53 fills 14 rows and 62 fills 13, so the cursor must
  // end on row 15 and row 14.
  const std::vector<Case> cases = {
      {53,
       {"An Error has been found!", "", "Error:  53", "Error Line:  0", "",
        "You do not have all the files needed to run this program.  Please do",
        "not distribute this program.  To recieve a proper version send the",
        "the author $1.00 disk fee + $1.00 postage and handling.  At the following", "address.", "",
        kContactLines[0], kContactLines[1], kContactLines[2], kContactLines[3]}},
      {62,
       {"An Error has been found!", "", "Error:  62", "Error Line:  0", "",
        "Please report this error to the author, if it is a programming error", "",
        "Please report errors to:", "", kContactLines[0], kContactLines[1], kContactLines[2],
        kContactLines[3]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A fresh console for each code, so no text or cursor position carries over from the case
    // before.
    HeadlessPlatform p;
    MemoryFileSystem f;
    Console con(p, f);
    con.setErrorHandler([&con](int code) { showErrorScreen(con, code); });
    int status = -1;
    try {
      con.fail(c.code);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, 0);
    const Screen& screen = con.screen();
    for (int r = 1; r <= kRows; ++r) {
      std::string text = screen.rowUtf8(r);
      text = text.substr(0, text.find_last_not_of(' ') + 1);
      const size_t i = static_cast<size_t>(r - 1);
      // Rows below the report are compared with "", down to the last row of the screen.
      EXPECT_EQ(text, i < c.rows.size() ? c.rows[i] : "") << "row " << r;
    }
    // The code and the line in the number format, with their blanks.
    EXPECT_EQ(screen.rowUtf8(3).substr(0, 12), "Error:  " + std::to_string(c.code) + "  ");
    EXPECT_EQ(screen.rowUtf8(4).substr(0, 16), "Error Line:  0  ");
    // The report stays, the cursor below it.
    EXPECT_EQ(screen.cursorRow(), static_cast<int>(c.rows.size()) + 1);
    EXPECT_EQ(screen.cursorCol(), 1);
  }
}

TEST_F(ErrorScreenTest, BlanksInTheFailingBackgroundAndPrintsBlueOnBlack) {
  // Background 4 in the high four bits and foreground 14 in the low four make the 0x4E expected
  // below.
  console.setColor(14, 4);
  console.locate(20, 1);
  console.printText("left by the failing screen");
  EXPECT_EQ(failWith(75), 0);
  const Screen& screen = console.screen();
  // The report for 75 is 13 rows long and never reaches row 20, so only the clear can have emptied
  // it.
  EXPECT_EQ(row(20), "");
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = screen.at(r, c);
      if (cell.ch == ' ') {
        // Blanks: the failing background, or blue on black where printed.
        EXPECT_TRUE(cell.attr == 0x4E || cell.attr == 0x01) << r << "," << c;
      } else {
        EXPECT_EQ(cell.attr, 0x01) << r << "," << c;
      }
    }
  }
  // The first line has 24 characters, so column 25 is the first cell that printing left alone.
  EXPECT_EQ(screen.at(1, 25).attr, 0x4E);  // just past the first line
  EXPECT_EQ(screen.at(25, 80).attr, 0x4E);
}

TEST_F(ErrorScreenTest, TwoBellsAndNoHandlerRunsOnceItHasBegun) {
  int ran = 0;
  console.setTimer(1, [&] { ++ran; });
  console.timerOn();
  console.setArrowHandler(scan::kUp, [&] { ++ran; });
  console.tone(100, 0.9 * kTicksPerSecond);  // the bells wait for it: past the timer's due time
  // Counted from a tone starting at 0, the bells begin at 0.9 and 1.15 s, so this key and the
  // timer's one second both fall within the first bell.
  platform.press(0.95, scanKey(scan::kUp));
  EXPECT_EQ(failWith(61), 0);
  console.finish();
  // Checked after finish(), so a handler run that late would be counted too.
  EXPECT_EQ(ran, 0);
  const std::vector<Tone>& tones = platform.tones();
  // Stops the test on a wrong count, since the loop indexes up to tones[2]; tones[0] is the 100 Hz
  // tone.
  ASSERT_EQ(tones.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(tones[i].hz, 800);
    EXPECT_DOUBLE_EQ(tones[i].duration, 0.25);
    EXPECT_DOUBLE_EQ(tones[i].start, tones[i - 1].start + tones[i - 1].duration);
  }
}

// The text of `path` from the line `heading` to the next line that starts
// with `next` (the next heading), or "" when there is no such heading.
std::string section(const std::string& path, const std::string& heading, const std::string& next) {
  std::ifstream in(path);
  std::string line;
  std::string text;
  bool inside = false;
  while (std::getline(in, line)) {
    if (inside && line.rfind(next, 0) == 0) break;
    if (line == heading) inside = true;
    if (inside) text += line + "\n";
  }
  return text;
}

// The manual page's words as a reader sees them: no font macros, quotes,
// escaped hyphens or no-hyphenation marks, one line.
std::string manText(std::string roff) {
  std::string text;
  std::istringstream lines(roff);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".", 0) == 0) line = line.substr(std::min(line.find(' '), line.size()));
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') continue;
      if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '-' || line[i + 1] == '%')) {
        if (line[++i] == '-') text += '-';
        continue;
      }
      text += line[i];
    }
    text += ' ';
  }
  return text;
}

// Where to report and what to send: said alike on the error screen, in the
// README it sends a player to and in the manual page. Each line is one row.
TEST(ContactLinesTest, FitTheirRowsAndAgreeWithTheReadmeAndTheManualPage) {
  std::string lines;
  for (const char* line : kContactLines) {
    EXPECT_LE(std::string(line).size(), static_cast<size_t>(kCols)) << line;
    lines += std::string(line) + " ";
  }
  const std::string readme = section(ZARN_SOURCE_DIR "/README.md", "## Reporting problems", "## ");
  const std::string man =
      manText(section(ZARN_SOURCE_DIR "/packaging/zarnovelle.6", ".SH REPORTING BUGS", ".SH "));
  ASSERT_NE(readme, "") << "README.md has no section \"Reporting problems\"";
  ASSERT_NE(man, "") << "the manual page has no section REPORTING BUGS";
  EXPECT_NE(lines.find("\"Reporting problems\" in the README"), std::string::npos) << lines;
  EXPECT_NE(man.find("Reporting problems of the README"), std::string::npos) << man;
  for (const char* said :
       {"reportbug zarnovelle", "zarnovelle --version", "TERM", "whoever gave", "bug tracker"}) {
    EXPECT_NE(lines.find(said), std::string::npos) << "the error screen lacks: " << said;
    EXPECT_NE(readme.find(said), std::string::npos) << "the README lacks: " << said;
    EXPECT_NE(man.find(said), std::string::npos) << "the manual page lacks: " << said;
  }
}

}  // namespace
}  // namespace zarn
