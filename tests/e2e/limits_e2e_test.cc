// The real program against what its surroundings can do to it: a file size
// limit, sound configurations that never end, too few descriptors, a
// terminal type that is not set, a window far too big and a terminal that
// nobody reads. Each ends in the documented code or a clean exit, with the
// table exact and the terminal handed back.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "run_folder.h"
#include "testing/data_files_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTitleText = "Where the lamps burn, the city remembers";

// Every score below zero: the menu's table viewer (a score of 0) goes to
// the name field.
std::string lowTable() {
  std::vector<TableRow> rows;
  for (int r = 1; r <= 10; ++r) rows.push_back({"Low" + std::to_string(r), -1.0f * r});
  return tableFile(rows);
}

// Under `ulimit -f 0` the save's write fails with EFBIG: the error screen
// says 61 and the table is exactly as it was, where the limit's signal
// used to end the program half way. The signal sent from outside does
// nothing either.
TEST(LimitsE2e, AFileSizeLimitEndsTheSaveWith61AndKeepsTheTable) {
  RunFolder folder(dataFiles(kHighScoreFile));
  ASSERT_TRUE(folder.ok());
  folder.write(kHighScoreFile, lowTable());
  TmuxSession s({"/bin/sh", "-c", "ulimit -f 0 && exec " + shellQuote(kProgram)}, folder.options());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.waitForText(kTitleText)) << s.screen().text();
  s.signalProgram(SIGXFSZ);
  s.sendText(" ");
  ASSERT_TRUE(s.waitForText("(H)ighscores")) << s.screen().text() << s.howEnded(0);
  s.sendText("h");
  ASSERT_TRUE(s.waitForText("Enter Name:")) << s.screen().text();
  s.sendText("Limited");
  s.sendKeys({"Enter"});
  ASSERT_TRUE(s.waitForText("Error:  61")) << s.screen().text() << s.howEnded(0);
  EXPECT_EQ(s.howEnded(), "exit 0");
  EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
  EXPECT_EQ(folder.read(kHighScoreFile), lowTable());
  EXPECT_FALSE(fs::exists(folder.options().working_dir + "/" + kHighScoreFile + ".tmp"));
}

}  // namespace
}  // namespace zarn::e2e
