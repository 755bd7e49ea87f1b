#include "shell/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "testing/menu_layout_test_support.h"
#include "testing/menu_test_support.h"

namespace zarn {
namespace {

using menulayout::kBoxLines;
using menulayout::kHighlights;

const Key kUp = scanKey(scan::kUp);
const Key kDown = scanKey(scan::kDown);
const Key kLeft = scanKey(scan::kLeft);
const Key kRight = scanKey(scan::kRight);

// Checks the cells from (row, col) against UTF-8 `text` in fg on bg (bg as
// the screen shows it, modulo 8).
void expectText(const Screen& screen, int row, int col, std::string_view text, int fg, int bg) {
  std::optional<std::string> bytes = utf8ToCp437(text);
  ASSERT_TRUE(bytes) << text;
  for (size_t i = 0; i < bytes->size(); ++i) {
    const int c = col + static_cast<int>(i);
    const Cell& cell = screen.at(row, c);
    EXPECT_EQ(cell.ch, static_cast<unsigned char>((*bytes)[i])) << "row " << row << " col " << c;
    EXPECT_EQ(attrForeground(cell.attr), fg) << "row " << row << " col " << c;
    EXPECT_EQ(attrBackground(cell.attr), bg % 8) << "row " << row << " col " << c;
  }
}

// The item highlighted on `screen`: the one row of 8 to 11 with ">" at 24.
int highlightedItem(const Screen& screen) {
  int found = 0;
  for (int item = 1; item <= 4; ++item) {
    if (screen.at(item + 7, 24).ch == '>') {
      EXPECT_EQ(found, 0) << "two highlights";
      found = item;
    }
  }
  return found;
}

// Two drawings of the menu alike, but for the foreground of the blanks on
// row 25: the clear gives them whatever the previous screen left.
bool sameMenu(const Screen& a, const Screen& b) {
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const Cell& x = a.at(row, col);
      const Cell& y = b.at(row, col);
      if (x.ch != y.ch || attrBackground(x.attr) != attrBackground(y.attr)) return false;
      if (row < kRows && x.attr != y.attr) return false;
    }
  }
  return true;
}

TEST(MenuLayoutTest, EveryCellMatchesTheLayoutTable) {
  const std::vector<menulayout::Expected> grid = menulayout::grid();
  MenuRig rig(1);
  EXPECT_EQ(rig.run({}), -1);
  ASSERT_EQ(rig.waits.size(), 1u);
  const Screen& screen = rig.waits[0];
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
      const menulayout::Expected& e = menulayout::at(grid, row, col);
      const Cell& cell = screen.at(row, col);
      ASSERT_NE(e.fg, -2) << "not in the table";
      EXPECT_EQ(cp437ToUnicode(cell.ch), e.ch);
      if (e.fg >= 0) {
        EXPECT_EQ(attrForeground(cell.attr), e.fg);
      }
      EXPECT_EQ(attrBackground(cell.attr), e.bg);
      EXPECT_FALSE(attrBlinks(cell.attr));
    }
  }
}

// What is being played, when it is not the built-in game at the PC's pace,
// stands in a box under the menu's; nothing else of the menu changes.
TEST(MenuLayoutTest, APackOrAPaceIsNamedUnderTheMenu) {
  struct Case {
    std::string pack_id;
    std::string title;
    Pace pace;
    std::string row20;  // the label's box row, columns 1 to 80, "" for none
  };
  const auto field = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "┼";
    return s;
  };
  const std::vector<Case> cases = {
      {"", "", Pace{}, ""},
      {"fog", "Fog and Light", Pace{}, field(31) + "│ Fog and Light │" + field(32)},
      {"fog", "Caf\xC3\xA9 Quiz", Pace{2}, field(29) + "│ Café Quiz, pace 2 │" + field(30)},
      {"", "", Pace{0}, field(33) + "│ untimed │" + field(36)},
  };
  const Screen builtin = [] {
    MenuRig rig(1);
    rig.run({});
    return rig.waits.at(0);
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row20);
    MenuRig rig(1);
    rig.app.pack_id = c.pack_id;
    rig.app.bank.header.title = c.title;
    rig.app.pace = c.pace;
    EXPECT_EQ(rig.run({}), -1);
    ASSERT_EQ(rig.waits.size(), 1u);
    const Screen& screen = rig.waits[0];
    for (int row = 1; row <= kRows; ++row) {
      if (c.row20.empty() || row < 19 || row > 21) {
        EXPECT_EQ(screen.rowUtf8(row), builtin.rowUtf8(row)) << row;
      }
    }
    if (!c.row20.empty()) {
      EXPECT_EQ(screen.rowUtf8(20), c.row20);
      EXPECT_EQ(attrForeground(screen.at(20, 40).attr), 15);
      EXPECT_EQ(attrBackground(screen.at(20, 40).attr), 1);
    }
  }
}

// The order of the writes, seen at every console operation: the menu itself
// is shown only once it is whole.
TEST(MenuLayoutTest, BackgroundRowsAreWrittenInPairsFromTheOutsideIn) {
  MenuRig rig(1);
  rig.platform.keep = true;
  rig.platform.watched = &rig.console.screen();
  rig.run({});
  const std::string full_row(80, '\xC5');
  std::vector<int> order;
  for (const Screen& shown : rig.platform.shown) {
    for (int row = 1; row <= 24; ++row) {
      const bool full = shown.rowBytes(row) == full_row && shown.at(row, 1).attr == 0x04;
      if (full && std::find(order.begin(), order.end(), row) == order.end()) order.push_back(row);
    }
  }
  EXPECT_EQ(order, (std::vector<int>{1, 24, 2, 23, 3, 22, 4,  21, 5,  20, 6,  19,
                                     7, 18, 8, 17, 9, 16, 10, 15, 11, 14, 12, 13}));
}

// The menu is no animation: whatever the print pace, each return to it (and
// each screen it opens) takes no time and is shown once, whole, at the wait
// for the next key.
TEST(MenuPassTest, EveryScreenAppearsWholeAtOnceWhateverThePrintPace) {
  struct Case {
    const char* what;
    std::vector<Key> keys;  // pressed at the first wait, then a key at the next
    std::string_view sign;  // UTF-8 text on the screen opened, from row 1
  };
  for (const Case& c : {Case{"instructions", {"i"}, "IIII"}, Case{"high scores", {"h"}, "█"},
                        Case{"menu at start", {}, "┼┼┼┼"}}) {
    SCOPED_TRACE(c.what);
    MenuRig rig(1);
    rig.platform.setPrintPace(0.003);
    std::vector<double> times;
    std::vector<int> shown;  // showings up to each wait
    std::vector<Screen> screens;
    rig.platform.onInputWait([&](HeadlessPlatform& p) {
      times.push_back(p.now());
      shown.push_back(p.presentCount());
      screens.push_back(p.presented());
      if (times.size() == 1 && !c.keys.empty()) p.pressWhenWaiting(c.keys);
      if (times.size() == 2) p.pressWhenWaiting({" "});
    });
    EXPECT_THROW(enterMainMenu(rig.app), ScriptEnded);
    const size_t waits = c.keys.empty() ? 1 : 3;  // the menu, the screen, the menu again
    ASSERT_EQ(times.size(), waits);
    for (size_t i = 0; i < waits; ++i) {
      EXPECT_EQ(times[i], 0) << i;
      EXPECT_EQ(shown[i], static_cast<int>(i) + 1) << i;
    }
    EXPECT_EQ(highlightedItem(screens.back()), 1);
    EXPECT_NE(screens[waits / 2].rowUtf8(1).find(c.sign), std::string::npos);
  }
}

TEST(MenuHighlightTest, AnArrowsWholeChangeIsShownAtOnceWhateverThePrintPace) {
  MenuRig rig(1);
  rig.platform.setPrintPace(0.003);
  std::vector<double> wait_times;
  std::vector<size_t> shown_before;
  rig.platform.onInputWait([&](HeadlessPlatform& p) {
    wait_times.push_back(p.now());
    shown_before.push_back(rig.platform.shown.size());
    rig.platform.keep = true;
    if (wait_times.size() == 1) p.pressWhenWaiting({kDown});
  });
  EXPECT_THROW(enterMainMenu(rig.app), ScriptEnded);
  // The first wait has the key; the next shows the moved highlight: it is
  // the only screen shown in between, and no time passed for it.
  ASSERT_EQ(wait_times.size(), 2u);
  EXPECT_EQ(wait_times[1], wait_times[0]);
  ASSERT_EQ(shown_before[1] - shown_before[0], 1u);
  const Screen& moved = rig.platform.shown[shown_before[0]];
  EXPECT_EQ(highlightedItem(moved), 2);
  expectText(moved, 8, 22, kBoxLines[0], 15, 1);
}

TEST(MenuHighlightTest, FollowsTheDisplayModeBeforeAndAfterAnArrow) {
  struct Case {
    float mode;
    int first_fg, first_bg, moved_fg, moved_bg;
  };
  // The first highlight tests for mono, the moved one for colour: a setting
  // that is neither starts in colour and moves in mono.
  for (const Case& c : {Case{0, 15, 1, 15, 1}, Case{1, 1, 15, 1, 15}, Case{2, 1, 15, 15, 1},
                        Case{-1, 1, 15, 15, 1}}) {
    SCOPED_TRACE(c.mode);
    MenuRig rig(c.mode);
    EXPECT_EQ(rig.run({{kDown}}), -1);
    ASSERT_EQ(rig.waits.size(), 2u);
    expectText(rig.waits[0], 8, 24, kHighlights[0], c.first_fg, c.first_bg);
    expectText(rig.waits[0], 8, 40, "            │", 15, 1);
    expectText(rig.waits[1], 8, 22, kBoxLines[0], 15, 1);
    expectText(rig.waits[1], 9, 22, "│ ", 15, 1);
    expectText(rig.waits[1], 9, 24, kHighlights[1], c.moved_fg, c.moved_bg);
    expectText(rig.waits[1], 9, 40, "            │", 15, 1);
    EXPECT_EQ(rig.app.menu.selected_item, 2);
  }
}

TEST(MenuArrowTest, SelectionWrapsAroundBothWays) {
  struct Case {
    std::vector<Key> keys;
    int item;
  };
  const std::vector<Case> cases = {
      {{kUp}, 4},
      {{kLeft}, 4},
      {{kUp, kUp}, 3},
      {{kDown, kDown, kDown}, 4},
      {{kDown, kDown, kDown, kDown}, 1},
      {{kRight, kRight, kRight, kRight}, 1},
      {{kUp, kDown}, 1},
      {{kLeft, kLeft, kLeft, kLeft, kLeft}, 4},
      {{kRight, kDown, kLeft}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    MenuRig rig(1);
    EXPECT_EQ(rig.run({c.keys}), -1);
    EXPECT_EQ(rig.app.menu.selected_item, c.item);
    const Screen& screen = rig.waits.back();
    EXPECT_EQ(highlightedItem(screen), c.item);
    for (int item = 1; item <= 4; ++item) {
      if (item == c.item) {
        expectText(screen, item + 7, 24, kHighlights[item - 1], 1, 15);
      } else {
        expectText(screen, item + 7, 22, kBoxLines[item - 1], 15, 1);
      }
    }
  }
}

TEST(MenuKeyTest, EnterDoesWhatTheItemsLetterDoes) {
  // The letter is typed with the highlight on another item: it acts on its
  // own item all the same.
  for (int item = 1; item <= 4; ++item) {
    const char upper = "PIHQ"[item - 1];
    for (char letter : {upper, static_cast<char>(upper - 'A' + 'a')}) {
      SCOPED_TRACE(std::string(1, letter));
      std::vector<Key> by_letter(static_cast<size_t>(item % 4), kDown);
      by_letter.push_back(Key(1, letter));
      std::vector<Key> by_enter(static_cast<size_t>(item - 1), kDown);
      by_enter.push_back("\r");

      MenuRig a(1), b(1);
      // A game stops on the clock, wherever it has got to by then.
      a.platform.setTimeLimit(3);
      b.platform.setTimeLimit(3);
      a.app.game.score = b.app.game.score = 7;
      a.app.game.correct_count = b.app.game.correct_count = 7;
      a.app.game.question_number = b.app.game.question_number = 7;
      const int status = a.run({by_letter});
      EXPECT_EQ(b.run({by_enter}), status);
      EXPECT_TRUE(sameScreen(a.console.screen(), b.console.screen()));
      EXPECT_EQ(a.files.reads, b.files.reads);
      ASSERT_EQ(a.platform.tones().size(), b.platform.tones().size());
      for (size_t i = 0; i < a.platform.tones().size(); ++i) {
        EXPECT_EQ(a.platform.tones()[i].hz, b.platform.tones()[i].hz);
        EXPECT_EQ(a.platform.tones()[i].start, b.platform.tones()[i].start);
      }
      EXPECT_EQ(a.app.game.score, b.app.game.score);
      EXPECT_EQ(a.app.game.question_number, b.app.game.question_number);

      switch (item) {
        case 1:  // a game started on a cleared screen: no file, the menu gone
          EXPECT_EQ(status, -1);
          EXPECT_EQ(a.app.game.question_number, 1);
          EXPECT_TRUE(a.files.reads.empty());
          EXPECT_NE(cellsAt(a.console.screen(), 6, 24, 28), "Zarnovelle Trivia Game Vol.1");
          break;
        case 2:
          EXPECT_EQ(status, -1);
          EXPECT_EQ(a.files.reads, std::vector<std::string>{"003.scr"});
          EXPECT_EQ(a.console.screen().rowBytes(12), std::string(80, 'I'));
          break;
        case 3:  // the table viewer of an empty game
          EXPECT_EQ(status, -1);
          EXPECT_EQ(a.files.reads, std::vector<std::string>{"highscor.sys"});
          EXPECT_EQ(a.app.game.score, 0);
          EXPECT_EQ(a.app.game.correct_count, 0);
          EXPECT_EQ(a.app.game.question_number, 0);
          EXPECT_EQ(attrBackground(a.console.screen().at(25, 80).attr), 0);
          break;
        case 4:  // a cleared screen in bright white on black
          EXPECT_EQ(status, 0);
          EXPECT_TRUE(a.files.reads.empty());
          for (const Cell& cell : a.console.screen().cells()) {
            ASSERT_EQ(cell, (Cell{' ', 0x0F}));
          }
          break;
      }
    }
  }
}

TEST(MenuKeyTest, OtherKeysAreIgnored) {
  const std::vector<Key> others = {"x",
                                   "Z",
                                   "1",
                                   "0",
                                   " ",
                                   "\x1b",
                                   "\b",
                                   "\t",
                                   "\n",
                                   scanKey(scan::kF1),
                                   scanKey(scan::kHome),
                                   scanKey(scan::kDelete),
                                   scanKey(scan::kPageDown)};
  MenuRig rig(1);
  EXPECT_EQ(rig.run({others}), -1);
  ASSERT_EQ(rig.waits.size(), 2u);
  EXPECT_TRUE(sameScreen(rig.waits[1], rig.waits[0]));
  EXPECT_TRUE(rig.platform.tones().empty());
  EXPECT_TRUE(rig.files.reads.empty());
  EXPECT_EQ(rig.app.menu.selected_item, 1);
}

TEST(MenuKeyTest, ArrowsNextToEnterAreAppliedBeforeIt) {
  // Down, Enter, Down arrive together: both arrows act first, so Enter
  // finds item 3 (the table viewer) selected.
  MenuRig rig(1);
  EXPECT_EQ(rig.run({{kDown, "\r", kDown}}), -1);
  EXPECT_EQ(rig.files.reads, std::vector<std::string>{"highscor.sys"});
}

TEST(MenuPassTest, ArrowsAreInertOnTheInstructionsScreen) {
  MenuRig rig(1);
  EXPECT_EQ(rig.run({{kDown}, {"\r"}, {kUp, kDown, kLeft, kRight}, {"x"}}), -1);
  ASSERT_EQ(rig.waits.size(), 5u);
  EXPECT_EQ(rig.waits[2].rowBytes(1), std::string(80, 'I'));
  // The arrows neither drew nor ended the wait.
  EXPECT_TRUE(sameScreen(rig.waits[3], rig.waits[2]));
  // The next pass starts afresh with item 1.
  EXPECT_TRUE(sameMenu(rig.waits[4], rig.waits[0]));
  EXPECT_EQ(rig.app.menu.selected_item, 1);
}

TEST(MenuPassTest, EveryScreenReturnsToAFreshMenu) {
  struct Case {
    const char* name;
    std::vector<std::vector<Key>> keys;  // the last wait is the menu again
  };
  const std::vector<Case> cases = {
      {"instructions", {{kDown, "i"}, {"x"}}},
      {"high scores", {{kDown, kDown, "h"}, {"x"}}},
      {"game quit with Q", {{kUp, "p"}, {"q"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRig rig(1);
    EXPECT_EQ(rig.run(c.keys), -1);
    ASSERT_EQ(rig.waits.size(), c.keys.size() + 1);
    EXPECT_TRUE(sameMenu(rig.waits.back(), rig.waits.front()));
    EXPECT_EQ(rig.app.menu.selected_item, 1);
  }
}

TEST(MenuPassTest, AKeyTypedAheadIsReadByTheFirstPoll) {
  MenuRig rig(1);
  EXPECT_EQ(rig.run({{"i"}, {"x", "q"}}), 0);
  ASSERT_EQ(rig.waits.size(), 2u);  // no wait at the second menu
}

TEST(MenuPassTest, AThousandVisitsUseTheStackOfOne) {
  MenuRig rig(1);
  std::vector<const void*> frames;
  int visits = 0;
  rig.platform.onInputWait([&](HeadlessPlatform& p) {
    if (p.presented().at(1, 1).ch == kInstructions) {
      // The wait inside the instructions screen: the same depth every time
      // unless passes nest.
      frames.push_back(__builtin_frame_address(0));
      p.typeWhenWaiting("x");
    } else {
      p.typeWhenWaiting(++visits <= 1000 ? "i" : "q");
    }
  });
  int status = -1;
  try {
    enterMainMenu(rig.app);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 0);
  ASSERT_EQ(frames.size(), 1000u);
  EXPECT_EQ(std::count(frames.begin(), frames.end(), frames.front()), 1000);
}

TEST(MenuPassTest, ATimerLeftOnNeverFiresInTheMenu) {
  MenuRig rig(1);
  int fired = 0;
  rig.console.setTimer(1, [&] { ++fired; });
  rig.console.timerOn();
  rig.platform.setTimeLimit(100);
  EXPECT_EQ(rig.run({}), -1);
  EXPECT_DOUBLE_EQ(rig.platform.now(), 0);  // waited for nothing but a key
  EXPECT_EQ(fired, 0);
}

// Where the pace can change during a run (the web page), the choice in the
// menu takes the pace set by then, and a game keeps its own to its end: the
// first tick of a game at pace 2 comes at 8 s though the setting went to 10
// meanwhile, and the next game's at 40 s.
TEST(MenuPassTest, APaceSettingTakesEffectAtTheNextChoice) {
  MenuRig rig(1);
  Pace setting{2};
  rig.app.pace_setting = [&] { return setting; };
  std::vector<double> prompts;
  std::vector<double> first_ticks;
  int menus = 0;
  rig.platform.onInputWait([&](HeadlessPlatform& p) {
    const Screen& s = p.presented();
    if (s.rowUtf8(21).find("Enter Answer") == std::string::npos) {  // the menu
      p.typeWhenWaiting(menus++ < 2 ? "p" : "q");
    } else if (rig.app.game.tick_count == 0) {
      prompts.push_back(p.now());
      setting = Pace{10};
    } else {
      first_ticks.push_back(p.now());
      p.typeWhenWaiting("q");
    }
  });
  int status = -1;
  try {
    enterMainMenu(rig.app);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 0);
  ASSERT_EQ(prompts.size(), 2u);
  ASSERT_EQ(first_ticks.size(), 2u);
  EXPECT_DOUBLE_EQ(first_ticks[0] - prompts[0], 8);
  EXPECT_DOUBLE_EQ(first_ticks[1] - prompts[1], 40);
  EXPECT_EQ(rig.app.pace, (Pace{10}));
}

}  // namespace
}  // namespace zarn
