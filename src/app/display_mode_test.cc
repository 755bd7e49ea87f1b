/*
 * Runs readDisplayMode on an in-memory setting file and checks the number it stores, the exact
 * comparisons that pick a mode, and the error codes for a missing or empty file. Each file case
 * builds its own file system and console, so nothing carries over.
 */
#include "app/display_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/error_codes.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"

namespace zarn {
namespace {

TEST(StartupDisplayModeTest, ReadsTheFirstNumberOfTheSetting) {
  struct Case {
    const char* contents;
    float value;
  };
  // A blank first line counts as an item without a number, so "\r\n1\r\n" gives -1 and the 1 below
  // it is ignored.
  const Case cases[] = {
      {"1\r\n", 1},       {"0\r\n", 0},    {"1", 1},          {"1.0\r\n", 1},
      {"  0 , 1\r\n", 0}, {"1,0\r\n", 1},  {"2\r\n", 2},      {"-1\r\n", -1},
      {"0.5\r\n", 0.5f},  {"abc\r\n", -1}, {"\r\n1\r\n", -1}, {"x1\r\n", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.contents)));
    HeadlessPlatform platform;
    MemoryFileSystem files;
    files.files["monitor.dat"] = c.contents;
    Console console(platform, files);
    DisplayMode mode;
    readDisplayMode(console, mode);
    EXPECT_EQ(mode.value, c.value);
  }
}

TEST(StartupDisplayModeTest, ColorAndMonoAreExactTests) {
  // 0.999999f and 1e-7f lie just beside 1 and 0, so comparing with a tolerance would fail here.
  for (float v : {0.0f, 1.0f, 2.0f, -1.0f, 0.999999f, 1e-7f}) {
    DisplayMode mode{v};
    EXPECT_EQ(mode.isColour(), v == 1.0f) << v;
    EXPECT_EQ(mode.isMono(), v == 0.0f) << v;
  }
}

TEST(StartupDisplayModeTest, AMissingOrEmptySettingFails) {
  // An empty file opens but has nothing to read, so it throws, whereas "abc" falls back to -1.
  for (const bool exists : {false, true}) {
    HeadlessPlatform platform;
    MemoryFileSystem files;
    if (exists) files.files["monitor.dat"] = "";
    Console console(platform, files);
    DisplayMode mode;
    int code = 0;
    try {
      readDisplayMode(console, mode);
    } catch (const ConsoleError& e) {
      code = e.code;
    }
    EXPECT_EQ(code, exists ? kInputPastEnd : kFileNotFound);
  }
}

}  // namespace
}  // namespace zarn
