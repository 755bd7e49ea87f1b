#include "shell/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "testing/menu_test_support.h"

namespace zarn {
namespace {

using Names = std::vector<std::string>;

TEST(StartupTest, AMissingSettingIsTheFirstThingOnScreen) {
  ProgramRig rig;
  rig.files.memory.files.erase("monitor.dat");
  // Screens are stored only while this is set, so it has to come before run().
  rig.platform.keep = true;
  EXPECT_EQ(rig.run({}), 0);
  EXPECT_EQ(rig.files.reads, Names{"monitor.dat"});
  ASSERT_FALSE(rig.platform.shown.empty());
  // Every screen shown is the one the program started with or the report.
  const Screen untouched;
  const Screen& last = rig.platform.presented();
  for (const Screen& shown : rig.platform.shown) {
    EXPECT_TRUE(sameScreen(shown, untouched) || sameScreen(shown, last));
  }
  EXPECT_EQ(cellsAt(last, 3, 1, 12), "Error:  53  ");
  EXPECT_EQ(cellsAt(last, 6, 1, 17), "You do not have a");
  EXPECT_EQ(rig.platform.tones().size(), 2u);
  // No wait was recorded: the report ends the program without asking for a key.
  EXPECT_TRUE(rig.waits.empty());
}

TEST(StartupTest, TheDisplayModeChoosesTheTitleImage) {
  struct Case {
    const char* monitor;
    Names reads;
    unsigned char shown;  // every cell of the title screen
  };
  // A "2" passes neither the colour nor the mono test, so no image is read and the title stays
  // blank.
  const Case cases[] = {
      {"0\r\n", {"monitor.dat", "001.sci"}, kMonoTitle},
      {"1\r\n", {"monitor.dat", "001.scr"}, kColorTitle},
      {"2\r\n", {"monitor.dat"}, ' '},
      {"colour\r\n", {"monitor.dat"}, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monitor);
    ProgramRig rig(c.monitor);
    // "x" ends the title and "q" quits from the menu, which makes the two waits checked below.
    EXPECT_EQ(rig.run({{"x"}, {"q"}}), 0);
    EXPECT_EQ(rig.files.reads, c.reads);
    ASSERT_EQ(rig.waits.size(), 2u);
    // The first wait comes before the 5-second timer has written its prompt on row 23, so the
    // whole screen is still uniform.
    for (const Cell& cell : rig.waits[0].cells()) ASSERT_EQ(cell.ch, c.shown);
  }
}

// A pack given to the run replaces the built-in bank: the menu names it and
// the table viewer reads the pack's own table, which does not exist yet.
TEST(StartupTest, APackReplacesTheBuiltInBankAndItsTable) {
  QuestionBank pack;
  pack.header.id = "fog";
  pack.header.title = "Fog and Light";
  pack.entries.push_back(
      QuestionEntry{"SEA", {"What is fog?", ""}, {"Water", "Smoke", "Dust", "Ash"}, {}});
  ProgramSetup setup;
  setup.pack = &pack;
  ProgramRig rig;
  const std::string builtin_table = rig.files.memory.files[kHighScoreFile];
  EXPECT_EQ(rig.run({{" "}, {"h"}, {" "}, {"q"}}, setup), 0);
  ASSERT_EQ(rig.waits.size(), 4u);
  EXPECT_NE(rig.waits[1].rowUtf8(20).find("│ Fog and Light │"), std::string::npos);
  EXPECT_EQ(cellsAt(rig.waits[2], 11, 13, 50), std::string(50, ' '));  // an empty first row
  EXPECT_EQ(cellsAt(rig.waits[2], 11, 63, 3), " 0 ");
  EXPECT_EQ(std::count(rig.files.reads.begin(), rig.files.reads.end(), "pack-fog.sys"), 1);
  EXPECT_EQ(std::count(rig.files.reads.begin(), rig.files.reads.end(), kHighScoreFile), 0);
  EXPECT_EQ(rig.files.memory.files[kHighScoreFile], builtin_table);
}

TEST(StartupTest, TheTitleNeedsOnlyItsOwnImage) {
  for (const char* monitor : {"0\r\n", "1\r\n"}) {
    SCOPED_TRACE(monitor);
    ProgramRig rig(monitor);
    // Removes the image of the other mode; a run that loaded both would end on the error screen
    // before its first wait.
    rig.files.memory.files.erase(monitor[0] == '0' ? "001.scr" : "001.sci");
    EXPECT_EQ(rig.run({{"x"}, {"q"}}), 0);
    EXPECT_EQ(rig.waits.size(), 2u);
  }
}

TEST(StartupTest, BadFilesEndOnTheErrorScreen) {
  struct Case {
    const char* what;
    const char* monitor;
    const char* file;
    std::string contents;  // "" with missing: the file is removed
    bool missing;
    std::vector<std::vector<Key>> keys;
    const char* code_row;
  };
  const std::string header_only = screenImageFile(' ', 7).substr(0, 5);
  // A full image is 7 header bytes plus 2000 cells of 2 bytes, 4007 in all. Cutting at 3000 keeps
  // the header whole but the cells short, while the 5 bytes above end inside the header.
  const std::string short_image = screenImageFile(' ', 7).substr(0, 3000);
  const std::vector<Case> cases = {
      {"empty setting", "1\r\n", "monitor.dat", "", false, {}, "Error:  62 "},
      {"no colour title", "1\r\n", "001.scr", "", true, {}, "Error:  53 "},
      {"no mono title", "0\r\n", "001.sci", "", true, {}, "Error:  53 "},
      {"short colour title", "1\r\n", "001.scr", short_image, false, {}, "Error:  54 "},
      {"title header cut", "0\r\n", "001.sci", header_only, false, {}, "Error:  54 "},
      {"no instructions", "1\r\n", "003.scr", "", true, {{"x"}, {"i"}}, "Error:  53 "},
      {"short instructions", "1\r\n", "003.scr", short_image, false, {{"x"}, {"i"}}, "Error:  54 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRig rig(c.monitor);
    if (c.missing) {
      rig.files.memory.files.erase(c.file);
    } else {
      rig.files.memory.files[c.file] = c.contents;
    }
    EXPECT_EQ(rig.run(c.keys), 0);
    EXPECT_EQ(cellsAt(rig.platform.presented(), 1, 1, 24), "An Error has been found!");
    EXPECT_EQ(cellsAt(rig.platform.presented(), 3, 1, 11), c.code_row);
    // The error screen adds no wait of its own. Start-up faults therefore show none, and the
    // instructions cases show two, the title and the menu.
    EXPECT_EQ(rig.waits.size(), c.keys.size());
  }
}

TEST(StartupTest, QuitEndsWithStatusZeroOnAClearedScreen) {
  ProgramRig rig("0\r\n");
  EXPECT_EQ(rig.run({{"x"}, {"Q"}}), 0);
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  for (const Cell& cell : rig.platform.presented().cells()) ASSERT_EQ(cell, (Cell{' ', 0x0F}));
  EXPECT_EQ(rig.platform.presented().cursorRow(), 1);
  EXPECT_EQ(rig.platform.presented().cursorCol(), 1);
}

// A machine out of memory: the failing step ends on the error screen with
// the out-of-memory code, not in an abort.
TEST(StartupTest, RunningOutOfMemoryEndsOnTheErrorScreen) {
  struct Starved : FileSystem {
    MemoryFileSystem memory;
    int readFile(const std::string& name, size_t offset, size_t limit,
                 std::string* contents) override {
      // Only the high-score table fails, so start-up, title and menu work normally until "h" asks
      // for it.
      if (name == "highscor.sys") throw std::bad_alloc();
      return memory.readFile(name, offset, limit, contents);
    }
    int replaceFile(const std::string& name, std::string_view contents) override {
      return memory.replaceFile(name, contents);
    }
  } files;
  addGameFiles(files.memory);
  RecordingPlatform platform;
  std::vector<Screen> waits;
  // ProgramRig brings its own file system, so the script is attached by hand here. The hook keeps
  // the pointer to `waits`, which must outlive the run.
  scriptByWaits(platform, {{" "}, {"h"}}, &waits);
  EXPECT_EQ(runProgram(platform, files), 0);
  EXPECT_EQ(cellsAt(platform.presented(), 3, 1, 12), "Error:  7   ");
  EXPECT_EQ(cellsAt(platform.presented(), 6, 1, 13), "Please report");
}

}  // namespace
}  // namespace zarn
