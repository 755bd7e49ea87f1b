// The real program against what its surroundings can do to it: a file size
// limit, sound configurations that never end, too few descriptors, a
// terminal type that is not set, a window far too big and a terminal that
// nobody reads. Each ends in the documented code or a clean exit, with the
// table exact and the terminal handed back.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "played_game.h"
#include "pty_child.h"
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The game on a terminal of our own (no tmux, whose windows stop at 10000
// cells): started in `dir` with `env` set, under `limits`, in a window of
// `rows` x `cols` (0: 80 x 25).
struct Limit {
  int resource;
  rlim_t value;
};
PtyChild startOnPty(const std::string& dir, std::vector<std::string> env,
                    std::vector<Limit> limits = {}, unsigned short rows = 0,
                    unsigned short cols = 0) {
  return PtyChild([=] {
    if (::chdir(dir.c_str()) != 0) return 127;
    // NAME=VALUE sets a variable, a bare NAME removes it.
    for (const std::string& e : env) {
      if (e.find('=') == std::string::npos) {
        ::unsetenv(e.c_str());
      } else {
        ::putenv(const_cast<char*>(e.c_str()));
      }
    }
    // Only the terminal, as a shell starts a program: whatever the test
    // runner left open would count against a descriptor limit.
    ::close_range(3, ~0U, 0);
    for (const Limit& l : limits) {
      const rlimit r = {l.value, l.value};
      ::setrlimit(l.resource, &r);
    }
    if (rows != 0) {
      struct winsize size = {};
      size.ws_row = rows;
      size.ws_col = cols;
      ::ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
    }
    ::execl(kProgram.c_str(), kProgram.c_str(), nullptr);
    return 127;
  });
}

// The high-water mark of the program's resident memory, in kB.
long peakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A client.conf that never ends: the look for a sound server reads a
// bounded piece of a regular file only, and the sound's opening never holds
// up the end. Quit at the menu and Ctrl-C in a question end the game at
// once, where a FIFO kept the screen up and the terminal raw until someone
// wrote to it, and /dev/zero or a line of gigabytes took that much memory.
TEST(LimitsE2e, ASoundConfigurationThatNeverEndsHoldsNothingUp) {
  const struct {
    const char* what;
    const char* conf;  // the file, under the run folder, or a device
    bool in_home;      // ~/.config/pulse/client.conf, else $PULSE_CLIENTCONFIG
    const char* ending;
  } cases[] = {
      {"~/.config/pulse/client.conf a FIFO, Q", "fifo", true, "Q"},
      {"client.conf a FIFO, Ctrl-C in a question", "fifo", false, "C-c"},
      {"client.conf /dev/zero, Q", "/dev/zero", false, "Q"},
      {"client.conf one line of 2 GiB, Q", "huge", false, "Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder(dataFiles());
    ASSERT_TRUE(folder.ok());
    TmuxOptions options = folder.options();
    const std::string dir = options.working_dir;
    fs::create_directories(dir + "/home/.config/pulse");
    std::string conf = c.conf[0] == '/' ? c.conf : dir + "/" + c.conf;
    if (std::string(c.conf) == "fifo") {
      ASSERT_EQ(::mkfifo(conf.c_str(), 0600), 0);
    }
    if (std::string(c.conf) == "huge") {
      folder.write("huge", "autospawn = no ");
      fs::resize_file(conf, std::uintmax_t{2} << 30);  // sparse
    }
    if (c.in_home) {
      fs::rename(conf, dir + "/home/.config/pulse/client.conf");
    } else {
      options.env.push_back("PULSE_CLIENTCONFIG=" + conf);
    }
    options.env.insert(options.env.begin(), {"-u", "XDG_CONFIG_HOME", "-u", "ZARN_AUDIO", "-u",
                                             "PULSE_SERVER", "HOME=" + dir + "/home"});
    TmuxSession s({kProgram}, options);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_TRUE(passTheTitle(s));
    EXPECT_LT(peakKilobytes(s.programPid()), 64 * 1024);
    int status = 0;
    if (std::string(c.ending) == "Q") {
      s.sendText("q");
    } else {
      s.sendText("p");
      ASSERT_TRUE(s.waitForText("Enter Answer (1-4)?", 30)) << s.screen().text();
      s.sendKeys({"C-c"});
      status = 128 + SIGINT;
    }
    EXPECT_EQ(s.waitExit(3), status) << s.howEnded(0);
    EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
  }
}

// A game that cannot start says why on its terminal and exits with 1: the
// real cause, not a guess at the terminal type.
TEST(LimitsE2e, AGameThatCannotStartNamesTheCause) {
  const struct {
    const char* what;
    std::vector<std::string> env;
    std::vector<Limit> limits;
    const char* says;
  } cases[] = {
      {"five descriptors", {}, {{RLIMIT_NOFILE, 5}}, "cannot start curses: too many open files"},
      {"TERM unset", {"TERM"}, {}, "cannot start curses on this terminal (TERM is not set)"},
      {"TERM empty", {"TERM="}, {}, "cannot start curses on this terminal (TERM is not set)"},
      {"TERM unknown",
       {"TERM=no-such-terminal"},
       {},
       "cannot start curses on this terminal (TERM=no-such-terminal)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (kSanitized && !c.limits.empty()) {
      // The sanitizer's own checks open pipes, and fail without them.
      std::printf("[ SKIPPED  ] %s: not under a sanitizer\n", c.what);
      continue;
    }
    RunFolder folder(dataFiles());
    ASSERT_TRUE(folder.ok());
    PtyChild game = startOnPty(folder.options().working_dir, c.env, c.limits);
    ASSERT_TRUE(game.ok());
    std::string out;
    game.readFor(2, &out);
    EXPECT_NE(out.find(std::string("zarnovelle: ") + c.says), std::string::npos) << out;
    struct rusage usage {};
    EXPECT_EQ(game.wait(&usage), 1);
  }
}

// A window of 65535 x 65535 under a 1 GiB address-space limit, whether the
// game starts in it or the window grows to it: the game takes it for the
// largest window it draws in and plays on in a few megabytes, where curses'
// buffers for all of it could not be had and the game died in its next
// update.
TEST(LimitsE2e, AHugeWindowIsTakenForTheLargestTheGameDrawsIn) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory needs more address space";
  for (const bool from_the_start : {false, true}) {
    SCOPED_TRACE(from_the_start ? "started in it" : "resized to it");
    RunFolder folder(dataFiles());
    ASSERT_TRUE(folder.ok());
    std::vector<std::string> env = {"ZARN_AUDIO=none"};
    if (from_the_start) env.push_back("ZARN_TEST_HUGE_WINDOW=1");
    PtyChild game = startOnPty(folder.options().working_dir, env, {{RLIMIT_AS, rlim_t{1} << 30}});
    ASSERT_TRUE(game.ok());
    std::string out;
    game.readFor(1, &out);  // the title (its blinking cell never lets the output rest)
    struct winsize huge = {};
    huge.ws_row = 65535;
    huge.ws_col = 65535;
    ASSERT_EQ(::ioctl(game.master(), TIOCSWINSZ, &huge), 0);
    game.readFor(1, &out);
    out.clear();
    game.type(" ");
    EXPECT_TRUE(game.readUntilDone(10, &out, [](const std::string& o) {
      return o.find("(Q)uit to DOS") != std::string::npos;
    })) << "no menu";
    game.type("q");
    struct rusage usage {};
    EXPECT_EQ(game.wait(&usage), 0);
    std::printf("peak resident memory with the huge window: %ld kB\n", usage.ru_maxrss);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "kB";
  }
}

// With nobody reading the terminal, the game fills its buffer and then sits
// in a write. A terminating signal still ends it, by that signal, half a
// second later, with the terminal's modes handed back (the sequences that
// leave its screen go out if there is room for them), where it used to wait
// for as long as the output did.
TEST(LimitsE2e, ASignalEndsTheGameWhileNobodyReadsTheTerminal) {
  const struct {
    const char* what;
    int signo;
    bool typed;  // Ctrl-C on the terminal, else sent with kill
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
      {"Ctrl-C", SIGINT, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunFolder folder(dataFiles());
    ASSERT_TRUE(folder.ok());
    PtyChild game = startOnPty(folder.options().working_dir, {"ZARN_AUDIO=none"});
    ASSERT_TRUE(game.ok());
    struct termios before {};
    ASSERT_EQ(::tcgetattr(game.master(), &before), 0);
    std::string out;
    game.readFor(1, &out);  // the title is up
    // Keys that draw whole screens, the instructions and the menu, again
    // and again, and none of it read.
    for (int i = 0; i < 100; ++i) game.type(" i");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto sent = std::chrono::steady_clock::now();
    if (c.typed) {
      game.type("\x03");
    } else {
      ::kill(game.pid(), c.signo);
    }
    const int status = game.waitWithoutReading(5);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    std::printf("%s: ended after %.3f s\n", c.what, took);
    EXPECT_EQ(status, 128 + c.signo) << "-1: still running after 5 s";
    EXPECT_LT(took, 3);
    struct termios after {};
    ASSERT_EQ(::tcgetattr(game.master(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
  }
}

}  // namespace
}  // namespace zarn::e2e
