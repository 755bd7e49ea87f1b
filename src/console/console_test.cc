#include "console/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/error_codes.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"

namespace zarn {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  HeadlessPlatform platform;
  MemoryFileSystem files;
  Console console{platform, files};

  int failureOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const ConsoleError& e) {
      return e.code;
    }
    return 0;
  }
};

// --- Printing ------------------------------------------------------------------

TEST_F(ConsoleTest, PrintLineAndNumbers) {
  console.setColor(14, 1);
  console.locate(19, 35);
  console.printText("BONUS = ");
  console.printNumberLine(100);
  EXPECT_EQ(console.screen().rowBytes(19).substr(34, 13), "BONUS =  100 ");
  EXPECT_EQ(console.screen().cursorRow(), 20);
  EXPECT_EQ(console.screen().at(19, 44).attr, 0x1E);
}

TEST_F(ConsoleTest, ClearUsesTheCurrentBackground) {
  console.setColor(1, 4);
  console.clearScreen();
  EXPECT_EQ(console.screen().at(25, 80), (Cell{' ', 0x41}));
  console.setColor(15);  // background kept
  EXPECT_EQ(console.screen().background(), 4);
}

TEST_F(ConsoleTest, BadPositionsAndPeriodsFail) {
  EXPECT_EQ(failureOf([&] { console.locate(26, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(failureOf([&] { console.locate(1, 0); }), kIllegalFunctionCall);
  EXPECT_EQ(failureOf([&] { console.setTimer(0, [] {}); }), kIllegalFunctionCall);
  EXPECT_EQ(failureOf([&] { console.setTimer(86401, [] {}); }), kIllegalFunctionCall);
}

// Only an animation's steps wait: the first print after each locate while
// an Animation is open, a pace after the previous step. The first step of
// all waits for nothing before it.
TEST_F(ConsoleTest, OnlyTheStepsOfAnAnimationWaitThePrintPace) {
  platform.setPrintPace(0.003);
  auto draw = [&](int prints) {
    for (int i = 1; i <= prints; ++i) {
      console.locate(1, i);
      console.printText("x");
    }
  };
  draw(10);
  EXPECT_EQ(platform.now(), 0);
  EXPECT_EQ(platform.presentCount(), 0);  // nothing shown on the way
  {
    Console::Animation outer(console);
    draw(10);
    console.printText("unpositioned");  // no step of its own
    EXPECT_NEAR(platform.now(), 0.027, 1e-9);
    {
      Console::Animation inner(console);
      draw(2);
    }
    draw(1);  // the outer scope is still open
    EXPECT_NEAR(platform.now(), 0.036, 1e-9);
  }
  draw(10);
  EXPECT_NEAR(platform.now(), 0.036, 1e-9);
  // A step long after the last one has nothing left to wait for.
  platform.type(1, "k");
  EXPECT_EQ(console.waitKey(), "k");
  Console::Animation again(console);
  draw(2);
  EXPECT_NEAR(platform.now(), 1.003, 1e-9);
}

// --- Keys -----------------------------------------------------------------------

TEST_F(ConsoleTest, KeysComeOutOldestFirst) {
  platform.type(0, "ab");
  platform.press(0, scanKey(scan::kF1));
  EXPECT_EQ(console.pollKey(), "a");
  EXPECT_EQ(console.pollKey(), "b");
  EXPECT_EQ(console.pollKey(), scanKey(scan::kF1));
}

TEST_F(ConsoleTest, ArrowKeysWithAHandlerGoOnlyToIt) {
  std::vector<int> seen;
  console.setArrowHandler(scan::kUp, [&] { seen.push_back(scan::kUp); });
  console.setArrowHandler(scan::kDown, [&] { seen.push_back(scan::kDown); });
  platform.press(1, scanKey(scan::kUp));
  platform.press(1, Key("\r"));
  platform.press(1, scanKey(scan::kDown));
  platform.press(1, scanKey(scan::kLeft));  // no handler: an ordinary key
  // Every arrow pressed so far runs before the next ordinary key is read,
  // even one pressed after it: the poll they woke returns no key.
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(seen, (std::vector<int>{scan::kUp, scan::kDown}));
  EXPECT_EQ(console.pollKey(), "\r");
  EXPECT_EQ(console.pollKey(), scanKey(scan::kLeft));
  platform.press(2, scanKey(scan::kUp));
  platform.type(3, "x");
  EXPECT_EQ(console.waitKey(), "x");  // never the arrow
}

// A burst bigger than the type-ahead keeps its oldest keys and drops the
// rest, ordinary keys and reserved arrows each in their own bound; what
// comes once there is room again is taken as usual.
TEST_F(ConsoleTest, TypeAheadKeepsTheOldestKeysAndDropsTheRest) {
  std::string burst;
  for (int i = 0; i < 1000; ++i) burst += static_cast<char>('A' + i % 26);
  int downs = 0;
  console.setArrowHandler(scan::kDown, [&] { ++downs; });
  platform.type(1, burst);
  for (int i = 0; i < 1000; ++i) platform.press(1, scanKey(scan::kDown));
  platform.type(2, "z");
  std::string taken;
  for (size_t i = 0; i < kTypeAheadKeys; ++i) taken += console.waitKey();
  EXPECT_EQ(taken, burst.substr(0, kTypeAheadKeys));
  EXPECT_EQ(console.waitKey(), "z");
  console.pollEvents();  // waitKey runs no handler
  EXPECT_EQ(static_cast<size_t>(downs), kTypeAheadArrows);
}

TEST_F(ConsoleTest, ArrowsQueuedBeforeTheHandlerWasSetStayOrdinaryKeys) {
  platform.press(0, scanKey(scan::kRight));
  platform.type(0, "z");
  console.pollEvents();  // both are queued now
  int runs = 0;
  console.setArrowHandler(scan::kRight, [&] { ++runs; });
  EXPECT_EQ(console.pollKey(), scanKey(scan::kRight));
  EXPECT_EQ(console.pollKey(), "z");
  platform.press(1, scanKey(scan::kRight));  // pressed after: the handler's
  platform.type(2, "y");
  EXPECT_EQ(console.waitKey(), "y");
  console.pollEvents();
  EXPECT_EQ(runs, 1);
}

TEST_F(ConsoleTest, AFiringThatWakesAPollComesBeforeTheKeyThatCameWithIt) {
  bool ended = false;
  console.setTimer(1, [&] { ended = true; });
  console.timerOn();
  platform.type(1, "q");  // falls due with the firing
  Key first = console.pollKey();
  EXPECT_TRUE(ended);
  EXPECT_EQ(first, "");  // the caller sees the firing before the key
  EXPECT_EQ(console.pollKey(), "q");
}

TEST_F(ConsoleTest, WaitKeyRunsNoHandler) {
  int fired = 0;
  console.setTimer(1, [&] { ++fired; });
  console.timerOn();
  platform.type(5, "k");
  EXPECT_EQ(console.waitKey(), "k");
  EXPECT_EQ(fired, 0);
  console.pollEvents();  // the firing that fell due during the wait runs now
  EXPECT_EQ(fired, 1);
}

// --- Timer -----------------------------------------------------------------------

TEST_F(ConsoleTest, TimerFiresAFullPeriodAfterTimerOnAndEveryPeriodAfter) {
  std::vector<double> fired;
  platform.type(10.5, "q");
  console.setTimer(4, [&] { fired.push_back(platform.now()); });
  platform.type(0.5, "");
  console.timerOn();
  while (console.pollKey().empty()) {
  }
  EXPECT_EQ(fired, (std::vector<double>{4, 8}));
}

TEST_F(ConsoleTest, TimerOffDeliversWhatIsDueThenDropsWhatCannotRun) {
  // A firing due when timerOff is called runs first (timerOff is an
  // operation like any other) ...
  int fired = 0;
  console.setTimer(1, [&] { ++fired; });
  console.timerOn();
  platform.type(1.5, "a");
  EXPECT_EQ(console.waitKey(), "a");
  console.timerOff();
  EXPECT_EQ(fired, 1);

  // ... but one that fell due during its own handler, which then switches
  // the timer off, is dropped.
  int slow = 0;
  console.setTimer(1, [&] {
    ++slow;
    console.tone(500, 18.2 * 2.5);
    console.tone(500, 1);  // two periods pass in here
    console.timerOff();
  });
  console.timerOn();
  platform.type(10, "b");
  while (console.pollKey().empty()) {
  }
  EXPECT_EQ(slow, 1);
  EXPECT_EQ(fired, 1);
}

TEST_F(ConsoleTest, TimerOnWhenAlreadyOnKeepsThePeriodRunning) {
  std::vector<double> fired;
  console.setTimer(2, [&] { fired.push_back(platform.now()); });
  console.timerOn();
  platform.type(1, "a");
  EXPECT_EQ(console.waitKey(), "a");
  console.timerOn();  // already on: no fresh period
  platform.type(2.5, "b");
  while (console.pollKey() != "b") {
  }
  EXPECT_EQ(fired, (std::vector<double>{2}));
}

TEST_F(ConsoleTest, AFiringDuringItsOwnHandlerWaitsForIt) {
  int depth = 0, max_depth = 0, fired = 0;
  console.setTimer(1, [&] {
    ++fired;
    max_depth = std::max(max_depth, ++depth);
    console.tone(440, 18.2 * 3);  // outlasts the period
    console.tone(440, 1);
    console.pollEvents();
    --depth;
  });
  console.timerOn();
  platform.type(6, "x");
  while (console.pollKey().empty()) {
  }
  EXPECT_EQ(max_depth, 1);
  EXPECT_GE(fired, 2);
}

TEST_F(ConsoleTest, AWaitWithNothingToDoDoesNotSpin) {
  // A 13-second countdown: a 4 s period, then nine of 1 s, re-armed each
  // time from the polling loop, as the answer wait does.
  int ticks = 0;
  bool rearm = false;
  auto tick = [&] {
    ++ticks;
    console.timerOff();
    rearm = true;
  };
  console.setTimer(4, tick);
  console.timerOn();
  platform.type(13.5, "x");
  int polls = 0;
  while (console.pollKey().empty()) {
    ++polls;
    if (rearm) {
      rearm = false;
      console.setTimer(1, tick);
      console.timerOn();
    }
  }
  EXPECT_EQ(ticks, 10);
  EXPECT_LE(platform.blockingWaits(), 12);
  EXPECT_LE(polls, 12);
}

TEST_F(ConsoleTest, ATimerSwitchedOnBeforeItIsSetDoesNotMakePollingSpin) {
  console.timerOn();
  platform.type(5, "k");
  int polls = 0;
  while (console.pollKey().empty() && polls < 10) ++polls;
  EXPECT_EQ(platform.now(), 5);
  EXPECT_LE(polls, 1);
  // Set later, it runs from then on.
  int fired = 0;
  console.setTimer(1, [&] { ++fired; });
  platform.type(7.5, "k");
  while (console.pollKey().empty()) {
  }
  EXPECT_EQ(fired, 2);
}

TEST_F(ConsoleTest, ARearmInTheWakeOfAFiringKeepsTheSchedule) {
  // A countdown whose handler takes a quarter of a second (a tone waits for
  // the one before it), switches the timer off and has the loop re-arm it:
  // the ticks still fall on 4 s + k * 1 s.
  std::vector<double> fired;
  bool rearm = false;
  auto tick = [&] {
    fired.push_back(platform.now());
    console.tone(500, 0.25 * kTicksPerSecond);
    console.tone(600, 1);
    console.timerOff();
    rearm = true;
  };
  console.setTimer(4, tick);
  console.timerOn();
  platform.type(9.5, "x");
  while (console.pollKey().empty()) {
    if (rearm) {
      rearm = false;
      console.setTimer(1, tick);
      console.timerOn();
    }
  }
  EXPECT_EQ(fired, (std::vector<double>{4, 5, 6, 7, 8, 9}));
}

TEST_F(ConsoleTest, AFreshPeriodCountsFromNowOutsideAFiringsWake) {
  struct Case {
    const char* name;
    std::function<void(Console&, HeadlessPlatform&)> between;  // after the firing at 1 s
    double next;                                               // the next firing
  };
  const std::vector<Case> cases = {
      {"in its wake", [](Console&, HeadlessPlatform&) {}, 2},
      {"after a wait for a key",
       [](Console& c, HeadlessPlatform& p) {
         p.type(1.5, "k");
         c.waitKey();
       },
       2.5},
      {"after the timer was switched off from outside",
       [](Console& c, HeadlessPlatform& p) {
         c.timerOff();
         c.tone(440, 0.5 * kTicksPerSecond);
         c.tone(440, 1);  // 0.5 s pass
         EXPECT_EQ(p.now(), 1.5);
       },
       2.5},
      {"when the handler outlasted the period",
       [](Console& c, HeadlessPlatform&) {
         c.tone(440, 1.5 * kTicksPerSecond);
         c.tone(440, 1);
       },
       3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform p;
    Console con(p, files);
    std::vector<double> fired;
    bool ran = false;
    con.setTimer(1, [&] {
      fired.push_back(p.now());
      con.timerOff();
      ran = true;
    });
    con.timerOn();
    while (!ran) con.pollKey();
    c.between(con, p);
    con.timerOn();
    p.type(c.next + 0.1, "x");
    while (con.pollKey() != "x") {
    }
    EXPECT_EQ(fired, (std::vector<double>{1, c.next}));
  }
}

TEST_F(ConsoleTest, HandlersPrintWithoutThePace) {
  // A key's or a tick's change goes out whole: no pace inside a handler,
  // even one that runs while the main flow animates, whose steps keep
  // theirs.
  platform.setPrintPace(0.003);
  Console::Animation animating(console);
  auto draw = [&] {
    for (int col = 1; col <= 3; ++col) {
      console.locate(2, col);
      console.printText("x");
    }
  };
  console.setArrowHandler(scan::kDown, draw);
  console.setTimer(1, [&] {
    draw();
    console.timerOff();
  });
  platform.press(0.5, scanKey(scan::kDown));
  console.timerOn();
  platform.type(1.5, "q");
  while (console.pollKey().empty()) {
  }
  EXPECT_EQ(platform.presentCount(), 3);  // at 0, after the arrow, after the tick
  draw();
  EXPECT_NEAR(platform.now(), 1.5 + 0.006, 1e-9);
}

// --- Clock, random numbers, tones ----------------------------------------------------

TEST_F(ConsoleTest, RandomNumbersAreInRangeAndFollowTheSeed) {
  console.randomize(1234.5);
  std::vector<float> first;
  for (int i = 0; i < 1000; ++i) {
    float r = console.random();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    first.push_back(r);
  }
  console.randomize(1234.5);
  for (float r : first) ASSERT_EQ(console.random(), r);
  console.randomize(1234.55);
  EXPECT_NE(console.random(), first[0]);
  EXPECT_EQ(intFloor(2.7f), 2.0f);
  EXPECT_EQ(intFloor(-0.5f), -1.0f);
}

TEST_F(ConsoleTest, ClockIsSecondsSinceMidnight) {
  platform.setSecondsSinceMidnight(86000.25);
  EXPECT_DOUBLE_EQ(console.clockSeconds(), 86000.25);
}

// The clock starts again from 0 at midnight; the timer, on the monotonic
// clock, keeps its period straight through.
TEST_F(ConsoleTest, ClockAndTimerPassMidnight) {
  platform.setSecondsSinceMidnight(86398.5);
  std::vector<double> clock_at_firing;
  console.setTimer(1, [&] { clock_at_firing.push_back(console.clockSeconds()); });
  console.timerOn();
  platform.type(4.25, "k");
  while (console.pollKey().empty()) {
  }
  ASSERT_EQ(clock_at_firing.size(), 4u);
  const double expected[] = {86399.5, 0.5, 1.5, 2.5};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(clock_at_firing[i], expected[i], 1e-9) << i;
  EXPECT_NEAR(console.clockSeconds(), 2.75, 1e-9);
  // A game started just before midnight seeds and plays on as any other.
  EXPECT_GE(console.clockSeconds(), 0);
}

TEST_F(ConsoleTest, ToneWaitsForThePreviousOneThenStartsAndReturns) {
  console.tone(680, 1);
  EXPECT_EQ(platform.now(), 0);  // returns at once
  console.tone(480, 0.1);
  console.tone(580, 2);
  ASSERT_EQ(platform.tones().size(), 3u);
  const auto& t = platform.tones();
  EXPECT_DOUBLE_EQ(t[1].start, 1 / 18.2);
  EXPECT_DOUBLE_EQ(t[2].start, 1 / 18.2 + 0.1 / 18.2);
  EXPECT_DOUBLE_EQ(t[2].duration, 2 / 18.2);
  EXPECT_DOUBLE_EQ(platform.now(), t[2].start);  // waited for the second to end
  console.finish();
  EXPECT_DOUBLE_EQ(platform.now(), t[2].start + t[2].duration);
}

TEST_F(ConsoleTest, ALeadHandsTonesOverEarlyButKeepsThemBackToBack) {
  platform.setToneLead(0.01);
  for (int f = 1000; f >= 164; f -= 5) console.tone(f, 0.1);
  const auto& t = platform.tones();
  ASSERT_EQ(t.size(), 168u);
  for (size_t i = 1; i < t.size(); ++i)
    EXPECT_DOUBLE_EQ(t[i].start, t[i - 1].start + t[i - 1].duration);
  EXPECT_NEAR(t.back().start + t.back().duration, 168 * 0.1 / 18.2, 1e-9);
}

TEST_F(ConsoleTest, BeepIsAShortBellThroughTheToneQueue) {
  console.beep();
  console.beep();
  ASSERT_EQ(platform.tones().size(), 2u);
  EXPECT_EQ(platform.tones()[0].hz, 800);
  EXPECT_NEAR(platform.tones()[0].duration, 0.25, 1e-9);
  EXPECT_NEAR(platform.tones()[1].start, 0.25, 1e-9);
}

// --- Screen images ----------------------------------------------------------------

std::string imageHeader(int offset, int length) {
  std::string h{'\xFD', '\x00', '\xB8'};
  for (int word : {offset, length}) {
    h += static_cast<char>(word & 0xFF);
    h += static_cast<char>(word >> 8);
  }
  return h;
}

TEST_F(ConsoleTest, LoadsAScreenImage) {
  std::string body;
  for (int i = 0; i < 2000; ++i) body += std::string{static_cast<char>('A' + i % 26), '\x1F'};
  files.files["full.scr"] = imageHeader(0, 4000) + body;
  console.loadScreenImage("full.scr");
  EXPECT_EQ(console.screen().at(1, 1), (Cell{'A', 0x1F}));
  EXPECT_EQ(console.screen().at(25, 80), (Cell{static_cast<unsigned char>('A' + 1999 % 26), 0x1F}));

  // A part at an offset: only those cells change; bytes past the screen are
  // ignored, never written outside it.
  files.files["part.scr"] = imageHeader(3998, 6) + "Zp" + "QQQQ";
  console.loadScreenImage("part.scr");
  EXPECT_EQ(console.screen().at(25, 80), (Cell{'Z', 'p'}));
  EXPECT_EQ(console.screen().at(25, 79), (Cell{static_cast<unsigned char>('A' + 1998 % 26), 0x1F}));
}

TEST_F(ConsoleTest, BadScreenImagesFail) {
  files.files["header.scr"] = std::string("\xFD\x00\xB8\x00", 4);
  files.files["short.scr"] = imageHeader(0, 4000) + std::string(3999, 'x');
  files.files["empty.scr"] = "";
  EXPECT_EQ(failureOf([&] { console.loadScreenImage("missing.scr"); }), kFileNotFound);
  EXPECT_EQ(failureOf([&] { console.loadScreenImage("header.scr"); }), kBadFileMode);
  EXPECT_EQ(failureOf([&] { console.loadScreenImage("short.scr"); }), kBadFileMode);
  EXPECT_EQ(failureOf([&] { console.loadScreenImage("empty.scr"); }), kBadFileMode);
}

// Only what the game uses of a file is ever read: the header and `length`
// bytes of an image, however big the file.
TEST_F(ConsoleTest, AScreenImageCostsOnlyTheBytesItPuts) {
  files.files["big.scr"] = imageHeader(0, 4000) + std::string(8 << 20, 'x');
  console.loadScreenImage("big.scr");
  EXPECT_EQ(files.bytes_read, 7u + 4000u);
  EXPECT_EQ(console.screen().at(25, 80), (Cell{'x', 'x'}));
}

TEST_F(ConsoleTest, AFileThatIsNotRegularFailsWith75) {
  files.special.insert("monitor.dat");
  files.special.insert("001.scr");
  EXPECT_EQ(failureOf([&] { console.openInput("monitor.dat"); }), kPathFileAccess);
  EXPECT_EQ(failureOf([&] { console.loadScreenImage("001.scr"); }), kPathFileAccess);
  EXPECT_EQ(failureOf([&] { console.lockFile("001.scr"); }), kPathFileAccess);
  EXPECT_EQ(errorCodeFromErrno(kNotRegularFile), kPathFileAccess);
}

// The input file comes in pieces: lines of any length, across any boundary,
// read the same as from a whole file, and no further than the lines taken.
TEST_F(ConsoleTest, LinesReadInPiecesAsFromAWholeFile) {
  for (size_t name_length : {4093u, 4094u, 4095u, 4096u, 10000u}) {
    SCOPED_TRACE(name_length);
    const std::string name(name_length, 'N');
    files.files["t"] = "   " + name + "\r\n" + std::string(5000, ' ') + "1250 x\r\nnext";
    console.openInput("t");
    EXPECT_EQ(console.readText(), name);
    EXPECT_EQ(console.readNumber(), 1250.0f);
    EXPECT_EQ(console.readText(), "next");
    EXPECT_EQ(failureOf([&] { console.readText(); }), kInputPastEnd);
  }
  // A line longer than readText keeps: its first bytes, and the next line
  // after the rest, which is passed over in pieces.
  files.files["t"] =
      std::string(kAbandonedLine - 10, 'L') + "\r\n" + std::string(100000, ' ') + "next";
  console.openInput("t");
  EXPECT_EQ(console.readText(5), "LLLLL");
  EXPECT_EQ(console.readText(), "next");
  files.files["t"] = std::string(kLongestTextLine + 10, 'L');
  console.openInput("t");
  EXPECT_EQ(console.readText(), std::string(kLongestTextLine, 'L'));
  EXPECT_EQ(failureOf([&] { console.readText(); }), kInputPastEnd);
  files.bytes_read = 0;
  files.files["t"] = "A\r\n 1 \r\n" + std::string(1 << 20, 'z');
  console.openInput("t");
  EXPECT_EQ(console.readText(), "A");
  EXPECT_EQ(console.readNumber(), 1.0f);
  console.closeFiles();
  EXPECT_LE(files.bytes_read, 4096u);
}

// A line that runs on past kAbandonedLine is abandoned there with 62,
// whatever follows it: passing over gigabytes of one line would hold the
// program for many seconds. Up to the bound, a line is read as ever.
TEST_F(ConsoleTest, ALineTooLongToMatterIsRefusedAtItsBound) {
  const struct {
    const char* what;
    std::string file;
    bool refused;
  } cases[] = {
      {"a name line just within", std::string(kAbandonedLine - 2, 'L') + "\r\nnext", false},
      {"a name line past it", std::string(kAbandonedLine + 1, 'L') + "\r\nnext", true},
      {"spaces past it", std::string(kAbandonedLine + 1, ' ') + "1\r\nnext", true},
      {"past it at the end of the file", std::string(kAbandonedLine + 4096, 'L'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.files["t"] = c.file;
    files.bytes_read = 0;
    console.openInput("t");
    if (c.refused) {
      EXPECT_EQ(failureOf([&] { console.readText(); }), kInputPastEnd);
      // The reading stopped at the bound, not at the line's end.
      EXPECT_LE(files.bytes_read, kAbandonedLine + 128 * 1024);
    } else {
      EXPECT_EQ(console.readText(3), "LLL");
      EXPECT_EQ(console.readText(), "next");
    }
  }
}

// A terminating signal that comes during a long read ends the program
// between two pieces of the file, not once the whole line has been passed.
TEST(ConsoleSignalTest, ASignalDuringALongReadEndsItBetweenTwoPieces) {
  struct SignalledPlatform : HeadlessPlatform {
    bool signalled = false;
    void waitInput(double deadline, bool for_input, std::vector<Key>& keys) override {
      if (signalled) throw ProgramExit{128 + 2};
      HeadlessPlatform::waitInput(deadline, for_input, keys);
    }
  } platform;
  struct SignalAtThirdPiece : MemoryFileSystem {
    SignalledPlatform* platform = nullptr;
    int reads = 0;
    int readFile(const std::string& name, size_t offset, size_t limit,
                 std::string* contents) override {
      if (++reads == 3) platform->signalled = true;
      return MemoryFileSystem::readFile(name, offset, limit, contents);
    }
  } files;
  files.platform = &platform;
  files.files["t"] = std::string(kAbandonedLine - 10, 'L') + "\r\n";
  Console console(platform, files);
  console.openInput("t");
  EXPECT_THROW(console.readText(), ProgramExit);
  EXPECT_EQ(files.reads, 3);
}

// --- Sequential files ---------------------------------------------------------------

TEST_F(ConsoleTest, ReadsNamesAndNumbersByLine) {
  files.files["t"] = "  ANN, \"Q\"\r\n 1250 \r\n\r\n 0 \r\nlast";
  console.openInput("t");
  EXPECT_EQ(console.readText(), "ANN, \"Q\"");  // leading spaces skipped, the rest kept
  EXPECT_EQ(console.readNumber(), 1250.0f);
  EXPECT_EQ(console.readText(), "");
  EXPECT_EQ(console.readNumber(), 0.0f);
  EXPECT_EQ(console.readText(), "last");  // no CR LF at the end of the file
  EXPECT_EQ(failureOf([&] { console.readText(); }), kInputPastEnd);
}

TEST_F(ConsoleTest, ReadNumberTakesTheFirstItemOfTheLine) {
  const struct {
    const char* file;
    std::optional<float> value;
  } cases[] = {
      {"1\r\n", 1},   {"1", 1},     {"   0\r\n", 0},           {"1.0\r\n", 1},
      {"1,0\r\n", 1}, {"2 1\n", 2}, {"abc\r\n", std::nullopt}, {"\r\n1\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    files.files["monitor.dat"] = c.file;
    console.openInput("monitor.dat");
    EXPECT_EQ(console.readNumber(), c.value) << c.file;
    console.closeFiles();
  }
  files.files["monitor.dat"] = "";
  console.openInput("monitor.dat");
  EXPECT_EQ(failureOf([&] { console.readNumber(); }), kInputPastEnd);
}

TEST_F(ConsoleTest, WritesLinesWithCrLfAndReplacesOnClose) {
  files.files["t"] = "old";
  console.openOutput("t");
  console.writeLine("ANN");
  console.writeNumberLine(1250);
  console.writeLine("");
  console.writeNumberLine(10000);
  EXPECT_EQ(files.files["t"], "old");  // nothing replaced before the close
  console.closeFiles();
  EXPECT_EQ(files.files["t"], "ANN\r\n 1250 \r\n\r\n 10000 \r\n");

  // Opening another file closes this one, and its lines are kept.
  console.openOutput("a");
  console.writeLine("kept");
  console.openOutput("b");
  console.writeLine("also");
  files.files["c"] = "in";
  console.openInput("c");
  EXPECT_EQ(files.files["a"], "kept\r\n");
  EXPECT_EQ(files.files["b"], "also\r\n");
  EXPECT_EQ(console.readText(), "in");
}

TEST_F(ConsoleTest, ALockIsHeldUntilUnlockAndAMissingFileLocksNothing) {
  files.files["t"] = "x";
  console.lockFile("t");
  EXPECT_EQ(files.locked, "t");
  console.unlockFile();
  EXPECT_EQ(files.locked, "");
  console.lockFile("absent");  // its reading reports it
  EXPECT_EQ(files.locked, "");
  files.lock_error = EAGAIN;
  EXPECT_EQ(failureOf([&] { console.lockFile("t"); }), kPermissionDenied);
}

TEST_F(ConsoleTest, FileFailuresMapToTheirCodes) {
  EXPECT_EQ(failureOf([&] { console.openInput("absent"); }), kFileNotFound);
  files.folders.insert("dir");
  EXPECT_EQ(failureOf([&] { console.openInput("dir"); }), kPathFileAccess);
  console.openOutput("t");
  files.replace_error = ENOSPC;
  EXPECT_EQ(failureOf([&] { console.closeFiles(); }), kDiskFull);
  EXPECT_EQ(failureOf([&] { console.readText(); }), kBadFileMode);  // nothing open
  const struct {
    int err, code;
  } table[] = {{ENOENT, 53}, {ENOSPC, 61}, {EDQUOT, 61}, {EMFILE, 67},  {ENFILE, 67}, {EACCES, 75},
               {EISDIR, 75}, {EROFS, 70},  {EBUSY, 70},  {ETXTBSY, 70}, {ENOMEM, 7},  {EIO, 75}};
  for (const auto& t : table) EXPECT_EQ(errorCodeFromErrno(t.err), t.code) << t.err;
}

// --- Failures and the end -------------------------------------------------------------

TEST_F(ConsoleTest, AFailureGoesToTheHandlerAndStopsAllEvents) {
  int fired = 0, arrows = 0, reported = 0;
  console.setTimer(1, [&] { ++fired; });
  console.timerOn();
  console.setArrowHandler(scan::kUp, [&] { ++arrows; });
  console.setErrorHandler([&](int code) {
    reported = code;
    platform.press(5, scanKey(scan::kUp));
    console.beep();
    console.beep();  // waits past the timer's due time
    console.clearScreen();
    console.printLine("report");
    console.endProgram();
  });
  EXPECT_THROW(console.openInput("monitor.dat"), ProgramExit);
  EXPECT_EQ(reported, kFileNotFound);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(arrows, 0);
  EXPECT_EQ(console.screen().rowBytes(1).substr(0, 6), "report");
}

TEST_F(ConsoleTest, EndProgramUnwindsWithStatusZero) {
  try {
    console.endProgram();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
    return;
  }
  FAIL() << "endProgram returned";
}

}  // namespace
}  // namespace zarn
