// The headless platform and file system as the suites watch them: one
// recording platform, a file system that remembers what was read, and a
// script of keys pressed at the program's waits.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/file_system.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "console/keys.h"
#include "console/screen.h"

namespace zarn {

// A headless platform that also sees every screen shown. With `keep` set it
// keeps each one in `shown`. With `record` set, `painted` lists the cells in
// the order they were shown (each cell whose character changed since the
// previous look), and `row6` row 6 at every look; with a print pace, each
// step of an animation is shown before the next.
//
// With `watched` pointing at the console's screen, it also looks at that
// screen at every console operation (each one looks for input first), so the
// order of a drawing that is shown only once it is whole can be seen too.
class RecordingPlatform : public HeadlessPlatform {
 public:
  struct Paint {
    int row;
    int col;
    unsigned char ch;
  };
  bool keep = false;
  std::vector<Screen> shown;
  bool record = false;
  std::vector<Paint> painted;
  std::vector<std::string> row6;  // as UTF-8
  const Screen* watched = nullptr;

  void waitInput(double deadline, bool for_input, std::vector<Key>& keys) override {
    if (watched != nullptr) look(*watched);
    HeadlessPlatform::waitInput(deadline, for_input, keys);
  }

  void present(const Screen& screen) override {
    HeadlessPlatform::present(screen);
    look(screen);
  }

 private:
  void look(const Screen& screen) {
    if (keep) shown.push_back(screen);
    if (!record) return;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) {
        if (screen.at(r, c).ch != last_.at(r, c).ch) painted.push_back({r, c, screen.at(r, c).ch});
      }
    }
    row6.push_back(screen.rowUtf8(6));
    last_ = screen;
  }

  Screen last_;
};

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
  int createFile(const std::string& name, std::string_view contents) override {
    return memory.createFile(name, contents);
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

}  // namespace zarn
