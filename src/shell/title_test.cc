#include "shell/title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/menu_test_support.h"

namespace zarn {
namespace {

bool showsMenu(const Screen& screen) {
  return cellsAt(screen, 6, 24, 28) == "Zarnovelle Trivia Game Vol.1" &&
         cellsAt(screen, 8, 24, 16) == ">(P)lay Game    ";
}

TEST(TitleTest, PromptComesAfterFiveSecondsAndOnlyOnce) {
  ProgramRig rig;
  rig.platform.setPrintPace(0.003);  // the prompt's own print does not wait
  rig.platform.type(60, "x");
  EXPECT_EQ(rig.run({}), -1);
  ASSERT_EQ(rig.platform.tones().size(), 1u);
  EXPECT_EQ(rig.platform.tones()[0].hz, 680);
  EXPECT_DOUBLE_EQ(rig.platform.tones()[0].start, 5);
  EXPECT_DOUBLE_EQ(rig.platform.tones()[0].duration, 1 / kTicksPerSecond);

  // Waits: the title at 0 s, the title with its prompt at 5 s, the menu.
  ASSERT_EQ(rig.waits.size(), 3u);
  EXPECT_EQ(rig.waits[0].rowBytes(23), std::string(80, kColorTitle));
  const Screen& prompted = rig.waits[1];
  EXPECT_EQ(prompted.rowBytes(23), "Press any key..." + std::string(64, kColorTitle));
  for (int col = 1; col <= 16; ++col) EXPECT_EQ(prompted.at(23, col).attr, 0x0E) << col;
  EXPECT_EQ(prompted.cursorRow(), 24);
  EXPECT_EQ(prompted.rowBytes(22), std::string(80, kColorTitle));
  EXPECT_TRUE(showsMenu(rig.waits[2]));
}

TEST(TitleTest, AKeyWithinFiveSecondsMeansNoPromptEver) {
  ProgramRig rig;
  rig.platform.type(4.9, "x");
  // The menu then waits with nothing left that could wake it: the title's
  // timer is off.
  EXPECT_EQ(rig.run({}), -1);
  EXPECT_TRUE(rig.platform.tones().empty());
  ASSERT_EQ(rig.waits.size(), 2u);
  EXPECT_TRUE(showsMenu(rig.waits[1]));
  EXPECT_DOUBLE_EQ(rig.platform.now(), 4.9);
}

TEST(TitleTest, TheKeyThatEndsTheTitleIsNotPassedOn) {
  // Arrow keys end the title too: the menu has not reserved them yet.
  for (const Key& key : {Key("q"), Key("Q"), Key("\r"), Key("p"), Key("i"), scanKey(scan::kDown),
                         scanKey(scan::kUp), scanKey(scan::kF1)}) {
    SCOPED_TRACE(testing::PrintToString(key));
    ProgramRig rig;
    EXPECT_EQ(rig.run({{key}}), -1);
    ASSERT_EQ(rig.waits.size(), 2u);
    EXPECT_TRUE(showsMenu(rig.waits[1]));
    EXPECT_EQ(rig.files.reads, std::vector<std::string>({"monitor.dat", "001.scr"}));
  }
}

TEST(TitleTest, ASecondKeyTypedAtTheTitleReachesTheMenu) {
  ProgramRig rig;
  EXPECT_EQ(rig.run({{"x", "q"}}), 0);
  EXPECT_EQ(rig.waits.size(), 1u);
}

TEST(TitleTest, AnArrowTypedAtTheTitleIsAnOrdinaryKeyForTheMenu) {
  // Pressed before the menu reserved the arrows: the menu reads it as a key
  // that means nothing, and item 1 stays selected.
  ProgramRig rig;
  EXPECT_EQ(rig.run({{"x", scanKey(scan::kDown), scanKey(scan::kDown)}}), -1);
  ASSERT_EQ(rig.waits.size(), 2u);
  EXPECT_TRUE(showsMenu(rig.waits[1]));
}

}  // namespace
}  // namespace zarn
