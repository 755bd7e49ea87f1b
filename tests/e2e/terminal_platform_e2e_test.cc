// The terminal platform in a real terminal (tmux), driven through the
// termcheck program: what a player sees and types, and the terminal they get
// back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "run_folder.h"
#include "termcheck_layout.h"
#include "testing/data_files_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

using namespace zarn::termcheck;

#ifdef ZARN_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

char32_t expectedGlyph(int byte) {
  return byte == 0 || byte == 255 ? U' ' : cp437ToUnicode(static_cast<unsigned char>(byte));
}

std::pair<int, int> glyphCell(int byte) {
  return {kGlyphRow + byte / kGlyphsPerRow, 1 + byte % kGlyphsPerRow};
}

TmuxOptions withEnv(std::vector<std::string> env) {
  TmuxOptions options;
  options.env = std::move(env);
  return options;
}

struct Started {
  explicit Started(TmuxOptions options = {}) : session({e2eProgram("termcheck")}, options) {}
  TmuxSession session;
};

// termcheck's whole screen has reached the terminal: its ready line at the
// top and, last of a repaint, the bottom right corner (in whatever glyph the
// terminal's character set gives it).
bool wholeScreen(const TermScreen& t) {
  return t.contains(kReady) && t.rows() >= kBottomRow && t.cols() >= 80 &&
         t.at(kBottomRow, 80).ch != U' ';
}

// Waits until termcheck's whole screen is on the terminal (again).
void waitForWholeScreen(TmuxSession& s) {
  ASSERT_TRUE(s.waitFor(wholeScreen)) << s.screen().text();
}

// Starts termcheck and waits until it has drawn everything.
void startAndWait(TmuxSession& s) {
  ASSERT_TRUE(s.ok()) << s.error();
  waitForWholeScreen(s);
}

// Every glyph in light grey on black, and the bottom row with its corner.
void expectGlyphTable(const TermScreen& screen, bool sixteen_colors = true) {
  for (int b = 0; b < 256; ++b) {
    auto [row, col] = glyphCell(b);
    const TermCell& cell = screen.at(row, col);
    EXPECT_EQ(cell.ch, expectedGlyph(b)) << "byte " << b;
    EXPECT_EQ(cell.fg, kGlyphFg) << "byte " << b;
    EXPECT_EQ(cell.bg, kGlyphBg) << "byte " << b;
  }
  for (int col = 1; col < 80; ++col) EXPECT_EQ(screen.at(kBottomRow, col).ch, U'═') << col;
  const TermCell& corner = screen.at(kBottomRow, 80);
  EXPECT_EQ(corner.ch, U'╝');
  EXPECT_EQ(corner.fg, sixteen_colors ? kBottomFg : kBottomFg & 7);
  EXPECT_EQ(corner.bold, !sixteen_colors);
  EXPECT_EQ(corner.bg, kBottomBg);
}

// Each fg on bg as sent: on a terminal of 8 colours a bright foreground is
// its dark half in bold.
void expectColorTable(const TermScreen& screen, bool sixteen_colors) {
  const char hex[] = "0123456789ABCDEF";
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const TermCell& cell = screen.at(kColorRow + bg, 1 + fg);
      SCOPED_TRACE(testing::Message() << fg << " on " << bg);
      EXPECT_EQ(cell.ch, static_cast<char32_t>(hex[fg]));
      EXPECT_EQ(cell.bg, bg);
      EXPECT_EQ(cell.fg, sixteen_colors ? fg : fg & 7);
      EXPECT_EQ(cell.bold, !sixteen_colors && fg >= 8);
      EXPECT_FALSE(cell.blink);  // blinking is done by the program
    }
  }
}

TEST(TerminalPlatformE2e, ShowsEveryGlyphAndEveryColorPair) {
  struct Terminal {
    const char* term;
    bool sixteen_colors;
  };
  for (Terminal t : {Terminal{"tmux-256color", true}, Terminal{"screen", false}}) {
    SCOPED_TRACE(t.term);
    Started p(withEnv({std::string("TERM=") + t.term, "LC_ALL=C.UTF-8"}));
    startAndWait(p.session);
    const TermScreen& screen = p.session.screen();
    expectGlyphTable(screen, t.sixteen_colors);
    expectColorTable(screen, t.sixteen_colors);
  }
}

// A fresh system's first run has no locale at all, or the plain C one: a
// locale the player did not ask for gives way to UTF-8, and the glyphs show
// as themselves. (LC_ALL=C, asked for on purpose, keeps the fallback below.)
TEST(TerminalPlatformE2e, WithoutALocaleAskedForTheGlyphsShowAsThemselves) {
  for (const char* setting : {"", "LANG=C", "LC_CTYPE=POSIX"}) {
    SCOPED_TRACE(*setting != '\0' ? setting : "nothing set");
    std::vector<std::string> env = {
        "-u", "LANG", "-u", "LC_ALL", "-u", "LC_CTYPE", "TERM=tmux-256color"};
    if (*setting != '\0') env.push_back(setting);
    Started p(withEnv(env));
    startAndWait(p.session);
    expectGlyphTable(p.session.screen());
  }
}

// Without a UTF-8 locale nothing may come out as garbage: box drawing goes
// through the terminal's line-drawing set, the rest is plain ASCII.
TEST(TerminalPlatformE2e, FallsBackToLineDrawingAndAsciiOutsideUtf8) {
  Started p(withEnv({"TERM=tmux-256color", "LC_ALL=C"}));
  startAndWait(p.session);
  const TermScreen& screen = p.session.screen();
  const std::u32string line_set = U"┘┐┌└┼─├┤┴┬│▒◆°±·←→↓↑█≤≥π≠£";
  for (int b = 0; b < 256; ++b) {
    auto [row, col] = glyphCell(b);
    char32_t ch = screen.at(row, col).ch;
    bool ascii = ch >= 0x20 && ch < 0x7F;
    EXPECT_TRUE(ascii || line_set.find(ch) != std::u32string::npos)
        << "byte " << b << " shows U+" << std::hex << static_cast<unsigned>(ch);
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(ch, static_cast<char32_t>(b));
    }
  }
  struct Case {
    int byte;
    char32_t shown;
  };
  for (Case c :
       {Case{0xC4, U'─'}, Case{0xCD, U'─'}, Case{0xB3, U'│'}, Case{0xBA, U'│'}, Case{0xDA, U'┌'},
        Case{0xC9, U'┌'}, Case{0xBC, U'┘'}, Case{0xC5, U'┼'}, Case{0xB1, U'▒'}, Case{0xDB, U'█'},
        Case{0x82, U'e'}, Case{0x8E, U'A'}, Case{0x00, U' '}, Case{0xFF, U' '}}) {
    auto [row, col] = glyphCell(c.byte);
    EXPECT_EQ(screen.at(row, col).ch, c.shown) << "byte " << c.byte;
  }
  EXPECT_EQ(screen.at(kBottomRow, 80).ch, U'┘');
}

TEST(TerminalPlatformE2e, BlinkingCellsToggleAboutTwiceASecond) {
  Started p;
  startAndWait(p.session);
  int changes = 0;
  bool seen_on = false;
  bool seen_off = false;
  char32_t last = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
  while (std::chrono::steady_clock::now() < until) {
    const TermScreen& s = p.session.capture();
    const TermCell& blink = s.at(kBlinkRow, kBlinkCol);
    const TermCell& steady = s.at(kBlinkRow, kSteadyCol);
    // Off, the cell shows its background only; the steady one never changes.
    EXPECT_TRUE(blink.ch == U'B' || blink.ch == U' ');
    EXPECT_EQ(blink.bg, kBlinkBg);
    EXPECT_EQ(steady.ch, U'S');
    EXPECT_EQ(steady.fg, kBlinkFg);
    if (blink.ch == U'B') {
      seen_on = true;
      EXPECT_EQ(blink.fg, kBlinkFg);
    } else {
      seen_off = true;
    }
    if (last != 0 && blink.ch != last) ++changes;
    last = blink.ch;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_TRUE(seen_on);
  EXPECT_TRUE(seen_off);
  // A quarter second on, a quarter off: about 8 changes in 2 s (fewer seen
  // when captures are slow, never more).
  EXPECT_GE(changes, 3);
  EXPECT_LE(changes, 9);
}

std::string keyLine(int count, const std::string& code) {
  return "Key " + std::to_string(count) + ": " + code;
}

// The terminal types the game claims. Keys are decoded from the bytes, not
// through curses' tables for the TERM, so every key is the same under each.
const char* const kClaimedTerms[] = {"tmux-256color", "xterm-256color", "screen", "linux"};

TEST(TerminalPlatformE2e, KeysArriveAsTheirCodesUnderEveryTerm) {
  struct Case {
    const char* key;  // a tmux key name, or literal text when `literal`
    bool literal;
    const char* code;
  };
  const Case cases[] = {
      {"Up", false, "0+72"},
      {"Left", false, "0+75"},
      {"Right", false, "0+77"},
      {"Down", false, "0+80"},
      {"Home", false, "0+71"},
      {"End", false, "0+79"},
      {"PPage", false, "0+73"},
      {"NPage", false, "0+81"},
      {"IC", false, "0+82"},
      {"DC", false, "0+83"},
      {"F1", false, "0+59"},
      {"F2", false, "0+60"},
      {"F3", false, "0+61"},
      {"F4", false, "0+62"},
      {"F5", false, "0+63"},
      {"F6", false, "0+64"},
      {"F7", false, "0+65"},
      {"F8", false, "0+66"},
      {"F9", false, "0+67"},
      {"F10", false, "0+68"},
      {"Escape", false, "27"},
      {"BSpace", false, "8"},
      {"C-h", false, "8"},
      {"Enter", false, "13"},
      {"Tab", false, "9"},
      {"a", true, "97"},
      {"q", true, "113"},
      {"é", true, "130"},
      {"Ä", true, "142"},
      {"ß", true, "225"},
      // The keypad gives digits, NumLock on.
      {"KP1", false, "49"},
      {"KP2", false, "50"},
      {"KP3", false, "51"},
      {"KP4", false, "52"},
      {"KP0", false, "48"},
      {"KP9", false, "57"},
      {"KP+", false, "43"},
      {"KPEnter", false, "13"},
      // Keys that gave nothing before.
      {"F11", false, "0+133"},
      {"F12", false, "0+134"},
      {"S-F1", false, "0+84"},
      {"S-F10", false, "0+93"},
      {"C-F1", false, "0+94"},
      {"M-F1", false, "0+104"},
      {"S-F12", false, "0+136"},
      {"S-Up", false, "0+72"},
      {"C-Up", false, "0+141"},
      {"C-Left", false, "0+115"},
      {"M-Down", false, "0+160"},
      {"C-Home", false, "0+119"},
      {"C-NPage", false, "0+118"},
      {"BTab", false, "0+15"},
      {"€", true, "0+0"},
      // Alt with a key.
      {"M-q", false, "0+16"},
      {"M-Q", false, "0+16"},
      {"M-p", false, "0+25"},
      {"M-1", false, "0+120"},
      {"M-Enter", false, "0+28"},
      {"M-BSpace", false, "0+14"},
  };
  for (const char* term : kClaimedTerms) {
    SCOPED_TRACE(term);
    Started p(withEnv({std::string("TERM=") + term, "LC_ALL=C.UTF-8"}));
    startAndWait(p.session);
    // In application mode the keypad sends ESC O q for 1 (the Linux
    // console's entry has no such mode: it sends digits).
    EXPECT_EQ(p.session.paneFormat("#{keypad_flag}"), std::string(term) == "linux" ? "0" : "1");
    int count = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      if (c.literal) {
        p.session.sendText(c.key);
      } else {
        p.session.sendKeys({c.key});
      }
      ++count;
      ASSERT_TRUE(p.session.waitForText(keyLine(count, c.code), 5))
          << p.session.screen().rowText(kKeyRow);
    }
  }
}

// What the decoder does not know goes whole, and a paste gives its
// printable characters only.
TEST(TerminalPlatformE2e, SequencesGoWholeAndAPasteGivesItsText) {
  Started p;
  startAndWait(p.session);
  p.session.sendText("\x1b[200~Hi!\r\n\x1b[A\x1b[201~");
  p.session.sendText("\x1b[<0;10;5M");                     // a mouse report
  p.session.sendText("\x1b]11;rgb:0000/0000/0000\x1b\\");  // a colour reply
  p.session.sendText("\x1b[99;9z");                        // unknown: one key
  p.session.sendText("z");
  EXPECT_TRUE(p.session.waitForText("Last: 72 105 33 0+0 122", 5))
      << p.session.screen().rowText(kHistoryRow);
}

TEST(TerminalPlatformE2e, KeysTypedTogetherArriveOldestFirst) {
  Started p;
  startAndWait(p.session);
  p.session.sendKeys({"Up", "x", "Escape", "F1", "y", "BSpace", "Down", "z"});
  EXPECT_TRUE(p.session.waitForText("Last: 0+72 120 27 0+59 121 8 0+80 122", 5))
      << p.session.screen().rowText(kHistoryRow);
}

TEST(TerminalPlatformE2e, StandardErrorNeverReachesTheScreen) {
  Started p;
  startAndWait(p.session);
  p.session.sendText("W");
  p.session.sendText("b");
  EXPECT_TRUE(p.session.waitForText("Key 2: 98", 5)) << p.session.screen().rowText(kKeyRow);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(p.session.screen().rowText(row).find("STDERR NOISE"), std::string::npos) << row;
  }
}

// However the program ends, the terminal is as it was before, and the last
// screen stays on it.
TEST(TerminalPlatformE2e, EveryWayOutRestoresTheTerminalAndLeavesTheScreen) {
  struct Way {
    const char* name;
    int status;
  };
  for (Way way : {Way{"Q", 0}, Way{"SIGTERM", 128 + SIGTERM}, Way{"C-c", 128 + SIGINT},
                  Way{"SIGHUP", 128 + SIGHUP}, Way{"E", 2}, Way{"T", 128 + SIGABRT}}) {
    SCOPED_TRACE(way.name);
    Started p;
    startAndWait(p.session);
    TermScreen before = p.session.screen();
    std::string name = way.name;
    if (name == "SIGTERM") {
      p.session.signalProgram(SIGTERM);
    } else if (name == "SIGHUP") {
      p.session.signalProgram(SIGHUP);
    } else if (name == "C-c") {
      p.session.sendKeys({"C-c"});
    } else {
      p.session.sendText(name);
    }
    EXPECT_EQ(p.session.waitExit(), way.status);
    EXPECT_EQ(p.session.sttyAfter(), p.session.sttyBefore());
    // Their messages are printed over the screen, and std::terminate runs
    // no destructor that could print it back.
    if (name == "E" || name == "T") continue;

    const TermScreen& after = p.session.capture();
    expectGlyphTable(after);
    expectColorTable(after, true);
    // Every row is as it was but the clock, which may have moved on, and
    // the blinking cells, which now blink with the terminal's own blink.
    for (int row = 1; row <= 25; ++row) {
      if (row == kClockRow || row == kBlinkRow) continue;
      EXPECT_EQ(after.rowText(row), before.rowText(row)) << "row " << row;
    }
    EXPECT_EQ(after.rowText(kBlinkRow), "Blink: BLINK STEADY");
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(after.at(kBlinkRow, kBlinkCol + i).blink);
    EXPECT_FALSE(after.at(kBlinkRow, kSteadyCol).blink);
    if (name == "Q") {
      // The prompt comes back where the program left its cursor.
      EXPECT_EQ(p.session.cursor(), std::make_pair(kExitRow, kExitCol));
    }
  }
}

// Whatever ends the program from outside, the terminal is handed back (its
// modes, its normal screen, a visible cursor) and the parent sees the
// program die by that very signal. Those the waiting loop handles leave the
// last screen on the terminal too.
TEST(TerminalPlatformE2e, EveryTerminatingSignalRestoresTheTerminalAndEndsByIt) {
  struct Case {
    int signo;
    bool orderly;  // false: a fault, handled at once in its handler
  };
  const Case cases[] = {
      {SIGTERM, true},
      {SIGHUP, true},
      {SIGQUIT, true},
      {SIGPIPE, true},
      {SIGUSR1, true},
      {SIGUSR2, true},
      {SIGALRM, true},
      {SIGXCPU, true},
      {SIGVTALRM, true},
      {SIGPROF, true},
      {SIGSEGV, false},
      {SIGBUS, false},
      {SIGABRT, false},
      {SIGFPE, false},
      // No list names these: the platform finds every signal the system has.
      {SIGPWR, true},
      {SIGRTMIN + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signo));
    Started p;
    startAndWait(p.session);
    TmuxSession& s = p.session;
    s.signalProgram(c.signo);
    if (c.orderly || !kSanitized) {
      EXPECT_EQ(s.howEnded(), "signal " + std::to_string(c.signo));
    } else {
      // The sanitizer's own handler reports a fault and ends the program its
      // way, after ours has handed the terminal back.
      EXPECT_NE(s.howEnded(), "exit 0");
    }
    EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
    EXPECT_EQ(s.paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(s.paneFormat("#{cursor_flag}"), "1");
    if (c.orderly) expectGlyphTable(s.capture());
  }
}

// With standard error closed the game still waits without spinning and
// ends as usual.
TEST(TerminalPlatformE2e, ClosedStandardErrorDoesNotMakeItSpin) {
  RunFolder folder(dataFiles());
  TmuxOptions options = folder.options();
  options.redirect = "2>&-";
  TmuxSession s({kProgram}, options);
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.waitForText("Press any key")) << s.screen().text();
  auto cpuTicks = [&] {
    std::ifstream in("/proc/" + std::to_string(s.programPid()) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    long utime = 0;
    long stime = 0;
    fields >> utime >> stime;
    return utime + stime;
  };
  long before = cpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  long used = cpuTicks() - before;
  // A spinning program uses the whole 2 s (about 200 ticks); a waiting one
  // wakes only for its clock and blinking cells.
  EXPECT_LT(used, 10) << "clock ticks of CPU in 2 s";
  s.sendText("x");
  ASSERT_TRUE(s.waitForText("(Q)uit")) << s.screen().text();
  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
}

double clockValue(const TermScreen& s) {
  std::string row = s.rowText(kClockRow);
  return row.rfind("Clock ", 0) == 0 ? std::atof(row.c_str() + 6) : -1;
}

// Waits for the clock to tick past its first second and returns the time it
// shows then: the moment right after a tick, within a small part of a
// second. -1 when the clock never got there.
double rightAfterATick(TmuxSession& s) {
  if (!s.waitFor([](const TermScreen& t) { return clockValue(t) >= 1; })) return -1;
  double before_tick = clockValue(s.screen());
  if (!s.waitFor([&](const TermScreen& t) { return clockValue(t) != before_tick; })) return -1;
  return clockValue(s.screen());
}

TEST(TerminalPlatformE2e, CtrlZHandsTheTerminalBackAndFgRepaints) {
  Started p;
  startAndWait(p.session);
  TmuxSession& s = p.session;
  // Stop right after a tick, so that the clock shows the time of the stop
  // within a small part of a second.
  double stopped_at = rightAfterATick(s);
  ASSERT_GE(stopped_at, 1) << "the clock never ticked";
  EXPECT_EQ(s.paneFormat("#{keypad_flag} #{cursor_flag} #{alternate_on}"), "1 0 1");
  s.sendKeys({"C-z"});
  ASSERT_TRUE(s.waitForNoText(kReady)) << "the game screen should give way to the shell's";
  EXPECT_EQ(s.sttyNow(), s.sttyBefore());
  EXPECT_EQ(s.paneFormat("#{keypad_flag}"), "0");
  auto stop_start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // stopped time to leave out
  double stop_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - stop_start).count();

  s.signalJob(SIGCONT);
  waitForWholeScreen(s);
  expectGlyphTable(s.screen());
  expectColorTable(s.screen(), true);
  // The clock goes on from where it stood: its next tick shows one second
  // more, not the time spent stopped on top.
  ASSERT_TRUE(s.waitFor([&](const TermScreen& t) { return clockValue(t) > stopped_at; }, 5));
  EXPECT_NEAR(clockValue(s.screen()) - stopped_at, 1.0, 0.5)
      << "stopped for " << stop_seconds << " s";
  // Every mode is back: the cursor hidden, the first arrow an arrow, keypad
  // 1 a digit.
  EXPECT_EQ(s.paneFormat("#{keypad_flag} #{cursor_flag} #{alternate_on}"), "1 0 1");
  s.sendKeys({"Up"});
  s.sendKeys({"KP1"});
  EXPECT_TRUE(s.waitForText("Last: 0+72 49", 5)) << s.screen().rowText(kHistoryRow);

  s.sendText("Q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
}

TEST(TerminalPlatformE2e, ASmallWindowShowsANoticeAndTheScreenComesBackWhole) {
  Started p;
  startAndWait(p.session);
  TmuxSession& s = p.session;
  s.resize(60, 20);
  ASSERT_TRUE(s.waitForText("Please enlarge the window")) << s.screen().text();
  EXPECT_FALSE(s.screen().contains(kReady));
  EXPECT_FALSE(s.screen().contains("0123456789ABCDEF"));

  s.resize(80, 25);
  waitForWholeScreen(s);
  EXPECT_FALSE(s.screen().contains("Please enlarge"));
  expectGlyphTable(s.screen());
  expectColorTable(s.screen(), true);

  // Larger than needed: the screen stays at the top left.
  s.resize(100, 30);
  ASSERT_TRUE(s.waitFor([](const TermScreen& t) { return t.cols() == 100; }));
  waitForWholeScreen(s);
  expectGlyphTable(s.screen());
  expectColorTable(s.screen(), true);
  EXPECT_EQ(s.screen().rowText(26), "");
}

// While the notice stands the game's time stands still, as while stopped,
// and keys typed blind are not the game's.
TEST(TerminalPlatformE2e, ASmallWindowStopsTheClockAndDropsTheKeys) {
  Started p;
  startAndWait(p.session);
  TmuxSession& s = p.session;
  double small_at = rightAfterATick(s);
  ASSERT_GE(small_at, 1) << "the clock never ticked";
  s.resize(60, 20);
  ASSERT_TRUE(s.waitForText("Please enlarge the window")) << s.screen().text();
  // Centred: seven lines in 20 rows, 25 characters in 60 columns.
  EXPECT_EQ(s.screen().find("Please enlarge the window"), std::make_pair(7, 18));
  EXPECT_EQ(s.screen().find("(now 60 x 20)."), std::make_pair(9, 24));
  EXPECT_TRUE(s.screen().contains("Drag its corner"));
  s.sendText("x");
  s.sendKeys({"Up"});
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));

  s.resize(80, 25);
  ASSERT_TRUE(s.waitForText(kReady)) << s.screen().text();
  ASSERT_TRUE(s.waitFor([&](const TermScreen& t) { return clockValue(t) > small_at; }, 5));
  EXPECT_NEAR(clockValue(s.screen()) - small_at, 1.0, 0.5);
  EXPECT_EQ(s.screen().rowText(kKeyRow), "");
  s.sendText("b");
  EXPECT_TRUE(s.waitForText(keyLine(1, "98"), 5)) << s.screen().rowText(kKeyRow);
}

// One line on standard error, status 1, and the terminal untouched.
TEST(TerminalPlatformE2e, RefusesToRunWithoutATerminal) {
  ProcessResult r = runWithoutTerminal({e2eProgram("termcheck")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "termcheck: standard input is not a terminal\n");

  struct Case {
    std::string program;
    const char* redirect;
    std::string message;
  };
  const std::string game = std::string(ZARN_GAME_DIR) + "/zarnovelle";
  const Case cases[] = {
      {e2eProgram("termcheck"), " < /dev/null", "termcheck: standard input is not a terminal"},
      {e2eProgram("termcheck"), " > out.txt", "termcheck: standard output is not a terminal"},
      {game, " > out.txt", "zarnovelle: standard output is not a terminal"},
      // Without cursor addressing the game would run unseen.
      {"TERM=dumb " + shellQuote(game), "",
       "zarnovelle: this terminal cannot place the cursor (TERM=dumb)"},
      {"TERM=no-such-terminal " + shellQuote(game), "",
       "zarnovelle: cannot start curses on this terminal (TERM=no-such-terminal)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + c.redirect);
    const bool with_env = c.program.rfind("TERM=", 0) == 0;
    TmuxSession s({"sh", "-c", (with_env ? c.program : shellQuote(c.program)) + c.redirect});
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s.waitExit(), 1);
    EXPECT_EQ(s.capture().rowText(1), c.message);
    EXPECT_EQ(s.screen().rowText(2), "");
    EXPECT_EQ(s.sttyAfter(), s.sttyBefore());
  }
}

}  // namespace
}  // namespace zarn::e2e
