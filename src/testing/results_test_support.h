// The results screen and the table file, for the scores' tests: a rig that
// runs the screen driven by the waits it stops at, and the screen's frame as
// it should look.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "console/console.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "scores/high_score_table.h"
#include "scores/results.h"
#include "testing/data_files_test_support.h"
#include "testing/screen_test_support.h"

namespace zarn {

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
