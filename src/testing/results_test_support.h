// Test helpers for the results screen and the table file: table files, a rig
// that runs the screen driven by the waits it stops at, and a screen
// expectation built from pieces at their positions.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "scores/high_score_table.h"
#include "scores/results.h"

namespace zarn {

struct TableRow {
  std::string name;
  float score;
};

// A whole number as the program shows and writes it: " 53 ", "-7 ".
inline std::string numberText(float x) {
  const long n = static_cast<long>(x);
  return (n < 0 ? "-" + std::to_string(-n) : " " + std::to_string(n)) + " ";
}

// A table file in the one form the program writes.
inline std::string tableFile(const std::vector<TableRow>& rows) {
  std::string text;
  for (const TableRow& row : rows) text += row.name + "\r\n" + numberText(row.score) + "\r\n";
  return text;
}

// "Row 1" to "Row 10" with 1000, 900, ..., 100.
inline std::vector<TableRow> standardRows() {
  std::vector<TableRow> rows;
  for (int r = 1; r <= 10; ++r) rows.push_back({"Row " + std::to_string(r), 1100.0f - 100 * r});
  return rows;
}

// One key for every byte of `chars`.
inline std::vector<Key> typed(std::string_view chars) {
  std::vector<Key> keys;
  for (char c : chars) keys.emplace_back(1, c);
  return keys;
}

// The results screen over a table file in memory. keys[n] is pressed at the
// n-th wait for a key that finds nothing scripted; the screen at every such
// wait is kept.
struct ResultsRig {
  HeadlessPlatform platform;
  MemoryFileSystem files;
  Console console{platform, files};
  App app{console};
  std::vector<std::vector<Key>> keys;
  std::vector<Screen> waits;
  // Called at the n-th wait (from 1), before its keys are pressed.
  std::function<void(size_t)> at_wait;

  explicit ResultsRig(const std::vector<TableRow>& rows = standardRows()) {
    files.files[kHighScoreFile] = tableFile(rows);
    platform.onInputWait([this](HeadlessPlatform& p) {
      waits.push_back(p.presented());
      if (at_wait) at_wait(waits.size());
      if (waits.size() <= keys.size()) p.pressWhenWaiting(keys[waits.size() - 1]);
    });
  }

  void setGame(float score, float correct_count, float question_number) {
    app.game.score = score;
    app.game.correct_count = correct_count;
    app.game.question_number = question_number;
  }

  // Enters the screen as the menu does (1 on 0). True when it returned to
  // its caller, false when the keys ran out first.
  bool run(std::vector<std::vector<Key>> more_keys) {
    for (auto& k : more_keys) keys.push_back(std::move(k));
    console.setColor(1, 0);
    try {
      showResultsScreen(app);
    } catch (const ScriptEnded&) {
      return false;
    }
    return true;
  }

  // Runs the screen and returns the code it failed with (no handler is
  // installed, so the failure arrives as ConsoleError), or 0.
  int failureOf(std::vector<std::vector<Key>> more_keys) {
    try {
      run(std::move(more_keys));
    } catch (const ConsoleError& e) {
      return e.code;
    }
    return 0;
  }

  const std::string& file() { return files.files[kHighScoreFile]; }
};

// A screen as it should look: pieces of UTF-8 text in a foreground colour at
// their positions on a black screen, blanks elsewhere.
class ExpectedScreen {
 public:
  ExpectedScreen()
      : glyphs_(kRows, std::u32string(kCols, U' ')), fg_(kRows, std::vector<int>(kCols, -1)) {}

  ExpectedScreen& put(int row, int col, std::string_view utf8, int fg) {
    size_t pos = 0;
    for (int c = col; pos < utf8.size(); ++c) {
      auto cp = decodeUtf8(utf8, &pos);
      if (!cp) break;
      glyphs_[row - 1][c - 1] = *cp;
      fg_[row - 1][c - 1] = *cp == U' ' ? -1 : fg;
    }
    return *this;
  }

  std::string rowUtf8(int row) const {
    std::string out;
    for (char32_t cp : glyphs_[row - 1]) appendUtf8(out, cp);
    return out;
  }

  // Every row's glyphs, every drawn glyph's foreground, a black background
  // everywhere and nothing blinking.
  void expectMatches(const Screen& screen) const {
    for (int row = 1; row <= kRows; ++row) {
      EXPECT_EQ(screen.rowUtf8(row), rowUtf8(row)) << "row " << row;
      for (int col = 1; col <= kCols; ++col) {
        const unsigned char attr = screen.at(row, col).attr;
        EXPECT_EQ(attrBackground(attr), 0) << "row " << row << " col " << col;
        EXPECT_FALSE(attrBlinks(attr)) << "row " << row << " col " << col;
        const int fg = fg_[row - 1][col - 1];
        if (fg >= 0) {
          EXPECT_EQ(attrForeground(attr), fg) << "row " << row << " col " << col;
        }
      }
    }
  }

 private:
  std::vector<std::u32string> glyphs_;
  std::vector<std::vector<int>> fg_;
};

// The results screen without its counters, rating and prompt: banner, frame
// and the table rows.
inline ExpectedScreen resultsFrame(const std::vector<TableRow>& rows) {
  ExpectedScreen e;
  e.put(1, 15, "█  █ █ █▀▀█ █  █   █▀▀▀ █▀▀▀ █▀▀█ █▀▀█ █▀▀▀ █▀▀▀", 9);
  e.put(2, 15, "█▄▄█ █ █ ▄▄ █▄▄█   █▄▄▄ █    █  █ █▄▄▀ █▄▄  █▄▄▄", 1);
  e.put(3, 15, "█  █ █ █  █ █  █      █ █    █  █ █  █ █       █", 9);
  e.put(4, 15, "▀  ▀ ▀ ▀▀▀▀ ▀  ▀   ▀▀▀▀ ▀▀▀▀ ▀▀▀▀ ▀  ▀ ▀▀▀▀ ▀▀▀▀", 9);
  std::string rule;
  for (int i = 0; i < 58; ++i) rule += "─";
  e.put(10, 11, "┌" + rule + "┐", 1);
  e.put(21, 11, "└" + rule + "┘", 1);
  for (int r = 1; r <= 10; ++r) {
    const TableRow& row = rows[static_cast<size_t>(r - 1)];
    e.put(10 + r, 11, "│", 1).put(10 + r, 70, "│", 1);
    e.put(10 + r, 13, row.name, 15);
    e.put(10 + r, 63, numberText(row.score), 15);
  }
  return e;
}

}  // namespace zarn
