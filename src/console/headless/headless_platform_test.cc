/*
 * Runs a Console over the headless platform and an in-memory file system, and checks at which
 * virtual time each key arrives. The times are exact because the clock jumps from event to event
 * and never follows real time.
 */
#include "console/headless/headless_platform.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless/memory_file_system.h"

namespace zarn {
namespace {

TEST(HeadlessPlatformTest, TimeMovesOnlyWhenTheProgramWaits) {
  HeadlessPlatform p;
  MemoryFileSystem fs;
  Console c(p, fs);
  for (int i = 0; i < 1000; ++i) c.printText("x");
  EXPECT_EQ(p.now(), 0);
  p.type(13, "k");
  EXPECT_EQ(c.waitKey(), "k");
  EXPECT_EQ(p.now(), 13);
  EXPECT_EQ(p.blockingWaits(), 1);
}

TEST(HeadlessPlatformTest, KeysScriptedForTheNextWaitFollowTheProgramsPace) {
  HeadlessPlatform p;
  MemoryFileSystem fs;
  Console c(p, fs);
  p.typeWhenWaiting("ab", 0.5);
  p.typeWhenWaiting("c", 2);
  // At 18.2 ticks a second the first tone lasts 3 s, and the second has to wait for its end. The
  // first key wait thus starts at 3, which puts "ab" at 3 + 0.5 and "c" at 3.5 + 2.
  c.tone(440, 18.2 * 3);
  c.tone(440, 1);  // the program is busy for 3 s before it waits
  EXPECT_EQ(c.waitKey(), "a");
  EXPECT_DOUBLE_EQ(p.now(), 3.5);
  EXPECT_EQ(c.waitKey(), "b");  // delivered together with "a"
  EXPECT_DOUBLE_EQ(p.now(), 3.5);
  EXPECT_EQ(c.waitKey(), "c");
  EXPECT_DOUBLE_EQ(p.now(), 5.5);
}

TEST(HeadlessPlatformTest, AHookSeesTheScreenAndTheEndOfTheScriptStopsTheRun) {
  HeadlessPlatform p;
  MemoryFileSystem fs;
  Console c(p, fs);
  int hooks = 0;
  p.onInputWait([&](HeadlessPlatform& platform) {
    ++hooks;
    if (platform.presented().rowBytes(1).substr(0, 5) == "ready")
      platform.type(platform.now() + 1, "y");
  });
  c.locate(1, 1);
  c.printText("ready");
  EXPECT_EQ(c.waitKey(), "y");
  EXPECT_EQ(hooks, 1);
  c.locate(1, 1);
  c.printText("done!");
  // The hook finds "done!" on the screen and scripts nothing, so this wait has neither key nor
  // deadline.
  EXPECT_THROW(c.waitKey(), ScriptEnded);
}

}  // namespace
}  // namespace zarn
