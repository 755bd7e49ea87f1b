// Test helpers for the shell: image files, a file system that remembers what
// was read, a platform that keeps every screen shown, and a rig that runs the
// menu (or the whole program) driven by the screens it waits on.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "bank/question_bank.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "errors/error_screen.h"
#include "shell/menu.h"
#include "shell/program.h"

// In a namespace of their own: other folders' test helpers share the one
// test binary.
namespace zarn::shelltest {

// A full-screen image file: the header (marker, segment, offset 0, length
// 4000) and every cell `ch` in `attr`.
inline std::string screenImageFile(unsigned char ch, unsigned char attr) {
  std::string data{'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  for (int i = 0; i < kRows * kCols; ++i) {
    data += static_cast<char>(ch);
    data += static_cast<char>(attr);
  }
  return data;
}

// The images of the test files, told apart by their character.
inline constexpr unsigned char kColourTitle = 'C';
inline constexpr unsigned char kMonoTitle = 'M';
inline constexpr unsigned char kInstructions = 'I';

// Everything a run reads, with `monitor` as the display-mode file.
inline void addGameFiles(MemoryFileSystem& fs, std::string monitor = "1\r\n") {
  fs.files["monitor.dat"] = std::move(monitor);
  fs.files["001.scr"] = screenImageFile(kColourTitle, 0x1E);
  fs.files["001.sci"] = screenImageFile(kMonoTitle, 0x07);
  fs.files["003.scr"] = screenImageFile(kInstructions, 0x2F);
  std::string table;
  for (int r = 1; r <= 10; ++r) {
    table += "ROW" + std::to_string(r) + "\r\n " + std::to_string(1100 - 100 * r) + " \r\n";
  }
  fs.files["highscor.sys"] = table;
}

// Remembers the name of every file read from its start (once for each time
// it is opened), in order.
class RecordingFileSystem : public FileSystem {
 public:
  MemoryFileSystem memory;
  std::vector<std::string> reads;

  int readFile(const std::string& name, size_t offset, size_t limit,
               std::string* contents) override {
    if (offset == 0) reads.push_back(name);
    return memory.readFile(name, offset, limit, contents);
  }
  int replaceFile(const std::string& name, std::string_view contents) override {
    return memory.replaceFile(name, contents);
  }
};

// Keeps every screen shown when `keep` is set.
class RecordingPlatform : public HeadlessPlatform {
 public:
  bool keep = false;
  std::vector<Screen> shown;

  void present(const Screen& screen) override {
    HeadlessPlatform::present(screen);
    if (keep) shown.push_back(screen);
  }
};

// Sends keys[n] at the program's n-th wait for a key with nothing scripted
// and records the screen shown at every such wait. Once the groups run out
// the program waits on until nothing can wake it (ScriptEnded).
inline void scriptByWaits(HeadlessPlatform& platform, std::vector<std::vector<Key>> keys,
                          std::vector<Screen>* waits) {
  platform.onInputWait([keys = std::move(keys), waits](HeadlessPlatform& p) {
    waits->push_back(p.presented());
    if (waits->size() <= keys.size()) p.pressWhenWaiting(keys[waits->size() - 1]);
  });
}

inline bool sameScreen(const Screen& a, const Screen& b) { return a.cells() == b.cells(); }

// The glyphs of a row from column `col`, `count` of them, as UTF-8.
inline std::string glyphsAt(const Screen& screen, int row, int col, int count) {
  return cp437ToUtf8(
      screen.rowBytes(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(count)));
}

// A menu over the test files, with the error screen installed and the bank
// filled, as start-up leaves them.
struct MenuRig {
  RecordingPlatform platform;
  RecordingFileSystem files;
  Console console{platform, files};
  App app{console};
  std::vector<Screen> waits;

  explicit MenuRig(float mode = 1) {
    addGameFiles(files.memory);
    app.display_mode.value = mode;
    fillQuestionBank(app.bank);
    console.setErrorHandler([this](int code) { showErrorScreen(console, code); });
  }

  // Runs the menu with keys[n] at its n-th wait: the exit status, or -1 when
  // the script ended first.
  int run(std::vector<std::vector<Key>> keys) {
    scriptByWaits(platform, std::move(keys), &waits);
    try {
      enterMainMenu(app);
    } catch (const ProgramExit& exit) {
      return exit.status;
    } catch (const ScriptEnded&) {
    }
    return -1;
  }
};

// A whole program over the test files.
struct ProgramRig {
  RecordingPlatform platform;
  RecordingFileSystem files;
  std::vector<Screen> waits;

  explicit ProgramRig(std::string monitor = "1\r\n") {
    addGameFiles(files.memory, std::move(monitor));
  }

  int run(std::vector<std::vector<Key>> keys) {
    scriptByWaits(platform, std::move(keys), &waits);
    try {
      return runProgram(platform, files);
    } catch (const ScriptEnded&) {
    }
    return -1;
  }
};

}  // namespace zarn::shelltest
