// The colours a whole run of the program draws, for the palette's tests:
// every (foreground, background) pair shown with a text glyph, over the
// title, the instructions, the table viewer, a whole game and the error
// screen, on the shipped data files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/data_files.h"
#include "bank/question_bank.h"
#include "console/console.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "errors/error_screen.h"
#include "shell/menu.h"
#include "shell/title.h"
#include "testing/data_files_test_support.h"

namespace zarn {

// A foreground 0..15 on a background 0..7.
using Pair = std::pair<int, int>;

// Glyphs whose colour pair is not text: those that show no foreground at
// all, and the shades and blocks the pictures are made of (a block's
// colour against its background is a picture's edge, not a letter's).
inline bool notText(unsigned char ch) {
  return ch == ' ' || ch == 0 || ch == 0xFF || (ch >= 0xB0 && ch <= 0xB2) ||
         (ch >= 0xDB && ch <= 0xDF);
}

// Every pair shown with a text glyph at any showing of the screen, each
// with the row it was first seen on. With a print pace every positioned
// print is shown, so nothing drawn is missed.
class PairCollector : public HeadlessPlatform {
 public:
  std::map<Pair, std::string> pairs;

  void present(const Screen& screen) override {
    HeadlessPlatform::present(screen);
    // Only the rows that changed since the last showing: a game shows the
    // screen some hundred thousand times.
    const auto& cells = screen.cells();
    for (int row = 1; row <= kRows; ++row) {
      const auto first = cells.begin() + (row - 1) * kCols;
      const auto last_first = last_.begin() + (row - 1) * kCols;
      if (std::memcmp(&*first, &*last_first, kCols * sizeof(Cell)) == 0) continue;
      std::copy(first, first + kCols, last_first);
      for (auto cell = first; cell != first + kCols; ++cell) {
        if (notText(cell->ch)) continue;
        const int fg = attrForeground(cell->attr) & 15;
        const int bg = attrBackground(cell->attr) & 7;
        if (seen_[fg][bg]) continue;
        seen_[fg][bg] = true;
        pairs[{fg, bg}] = "row " + std::to_string(row) + " \"" + screen.rowUtf8(row) + "\"";
      }
    }
  }

 private:
  bool seen_[16][8] = {};
  std::array<Cell, kRows * kCols> last_{};
};

// The shipped data files, off the ready game folder.
inline void addShippedFiles(MemoryFileSystem& fs) {
  for (const char* name : kDataFiles) {
    fs.files[name] = readWholeFile(std::string(ZARN_GAME_DIR) + "/" + name);
  }
}

// A whole run over the shipped files and the built-in bank: the title and
// its prompt, the instructions, the table viewer, a game of all 100
// questions (right answers before and after the first tick, a free miss at
// every tenth, one wrong answer and one run out), the congratulations box,
// the name entry, then quit. `mode` is the display mode. With `error`
// the instructions image is missing, and the run ends on the error screen.
inline std::map<Pair, std::string> pairsOfAWholeRun(float mode, bool error = false) {
  PairCollector platform;
  platform.setPrintPace(0.003);
  MemoryFileSystem files;
  addShippedFiles(files);
  Console console(platform, files);
  App app(console);
  app.display_mode.value = mode;
  fillQuestionBank(app.bank);
  console.setErrorHandler([&console](int code) { showErrorScreen(console, code); });

  std::vector<Key> menu_keys = {"i", "h", "p", "q"};
  if (error) files.files.erase(kInstructionsImage);
  size_t menu_key = 0;
  float answered = 0;  // the question the plan last acted on
  platform.onInputWait([&](HeadlessPlatform& p) {
    const Screen& s = p.presented();
    const GameState& g = app.game;
    auto shows = [&](int row, std::string_view text) {
      return s.rowUtf8(row).find(text) != std::string::npos;
    };
    if (shows(21, "Enter Answer (1-4)?") && !shows(13, "Press Any Key")) {
      if (answered == g.question_number) return;  // a key is on its way, or none comes
      const int q = static_cast<int>(g.question_number);
      const Key right(1, static_cast<char>('0' + static_cast<int>(g.answer_positions[0])));
      const Key wrong(1, static_cast<char>('0' + static_cast<int>(g.answer_positions[1])));
      if (q == 5) {  // no key: the time runs out
        answered = g.question_number;
      } else if (q == 7) {
        answered = g.question_number;
        p.pressWhenWaiting({wrong}, 0.5);
      } else if (q % 2 == 0 || g.tick_count >= 3) {  // at once, or after three ticks
        answered = g.question_number;
        p.pressWhenWaiting({right}, 0.5);
      }
    } else if (shows(8, "Enter Name:")) {
      p.typeWhenWaiting("Tester\r");
    } else if (shows(8, "(P)lay Game") && shows(11, "(Q)uit to DOS")) {
      if (menu_key < menu_keys.size()) p.pressWhenWaiting({menu_keys[menu_key++]});
    } else {
      p.pressWhenWaiting({" "}, 6);  // after the title's prompt
    }
  });
  try {
    showTitleScreen(app);
    enterMainMenu(app);
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(menu_key, error ? 1 : menu_keys.size()) << "the run ended early";
  EXPECT_EQ(app.game.question_number, error ? 0 : 101) << "the game went to its end";
  return platform.pairs;
}

}  // namespace zarn
