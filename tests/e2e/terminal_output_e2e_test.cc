// What the program writes to its terminal for one small change: the real
// game on a pseudo-terminal of its own, its bytes read back as they come.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pty_child.h"
#include "run_folder.h"
#include "testing/data_files_test_support.h"

namespace zarn::e2e {
namespace {

bool readUntilText(PtyChild& child, const std::string& text, std::string* out) {
  out->clear();
  return child.readUntilDone(
      5, out, [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

// A menu arrow moves the highlight: the two items' cells go out, each run
// placed and coloured once, and nothing resets the attributes after them
// (curses' own update ends every time with sgr0 and the default colours).
// In every colour mode: the codes grow, nothing else does.
TEST(TerminalOutputE2e, AMenuArrowSendsItsChangeAndNoReset) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  const std::string dir = folder.options().working_dir;
  struct Mode {
    const char* colors;
    size_t limit;  // 80 at 16 colours, and the longer colour codes twice
  };
  for (const Mode& mode : {Mode{"16", 80}, Mode{"256", 80 + 2 * 12}, Mode{"direct", 80 + 2 * 28}}) {
    SCOPED_TRACE(mode.colors);
    PtyChild game([&] {
      if (chdir(dir.c_str()) != 0) return 2;
      setenv("ZARN_COLORS", mode.colors, 1);
      execl(ZARN_GAME_DIR "/zarnovelle", "zarnovelle", static_cast<char*>(nullptr));
      return 3;
    });
    ASSERT_TRUE(game.ok());
    std::string out;
    ASSERT_TRUE(readUntilText(game, "Zarnovelle Trivia Game Vol.1", &out));
    game.type(" ");
    ASSERT_TRUE(readUntilText(game, "(Q)uit to DOS", &out));
    game.readUntilQuiet(0.3, 5, &out);

    for (const char* key : {"\x1bOB", "\x1bOA"}) {
      out.clear();
      game.type(key);
      game.readUntilQuiet(0.2, 2, &out);
      EXPECT_NE(out.find(">("), std::string::npos) << out;
      EXPECT_EQ(out.find("\x1b[m"), std::string::npos) << out;
      EXPECT_EQ(out.find("\x1b[39;49m"), std::string::npos) << out;
      // Two runs of 16 or 17 cells, two addresses and two colour changes.
      EXPECT_LT(out.size(), mode.limit) << out;
    }
    game.type("q");
    struct rusage usage = {};
    EXPECT_EQ(game.wait(&usage), 0);
  }
}

}  // namespace
}  // namespace zarn::e2e
