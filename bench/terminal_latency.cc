// Key latency on the real terminal platform: from a key written to the
// child's terminal to the changed screen arriving back, the child reading
// keys with waitKey and redrawing a line for each, as the game's screens do.
// Goal: median under 2 ms.
//
// Usage: terminal_latency [keys]   (400 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/headless/memory_file_system.h"
#include "console/terminal/terminal_platform.h"
#include "pty_child.h"

namespace {

using zarn::Console;
using zarn::Key;
using zarn::e2e::PtyChild;

// Shows each key four times over at row 12, column 30; '!' ends.
int echoKeys() {
  std::string error;
  auto terminal = zarn::TerminalPlatform::open(&error);
  if (!terminal) {
    std::fprintf(stderr, "terminal_latency: %s\n", error.c_str());
    return 1;
  }
  zarn::MemoryFileSystem files;
  Console console(*terminal, files);
  console.setColor(15, 1);
  console.clearScreen();
  console.locate(2, 2);
  console.printText("Type a key");
  for (;;) {
    Key key = console.waitKey();
    if (key == "!") break;
    std::string shown = zarn::scanCodeOf(key) >= 0
                            ? "<" + std::to_string(zarn::scanCodeOf(key)) + ">"
                            : std::string(4, key[0]);
    console.setColor(14, 1);
    console.locate(12, 30);
    console.printText(shown);
  }
  return 0;
}

struct Stats {
  double median = 0;
  double p90 = 0;
  double p99 = 0;
  double worst = 0;
};

Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))]; };
  return {at(0.5), at(0.9), at(0.99), v.back()};
}

// Types `key` and times until `expect` has come back.
double timeKey(PtyChild& child, const std::string& key, const std::string& expect) {
  std::string out;
  auto start = PtyChild::Clock::now();
  child.type(key);
  bool seen = child.readUntilDone(
      2.0, &out, [&](const std::string& s) { return s.find(expect) != std::string::npos; });
  auto end = PtyChild::Clock::now();
  if (!seen) {
    std::fprintf(stderr, "terminal_latency: no \"%s\" after a key\n", expect.c_str());
    std::exit(1);
  }
  // Let anything else of this update arrive before the next key.
  child.readUntilQuiet(0.005, 0.5, &out);
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 400;
  PtyChild child(echoKeys);
  if (!child.ok()) return 1;
  std::string out;
  if (!child.readUntilDone(5, &out, [](const std::string& s) {
        return s.find("Type a key") != std::string::npos;
      })) {
    std::fprintf(stderr, "terminal_latency: the child did not start\n");
    return 1;
  }
  child.readUntilQuiet(0.2, 2, &out);

  std::vector<double> letters;
  std::vector<double> arrows;
  for (int i = 0; i < count; ++i) {
    char c = static_cast<char>('a' + i % 26);
    letters.push_back(timeKey(child, std::string(1, c), std::string(4, c)));
    // Up and Down in turn, as xterm sends them in keypad mode; only the
    // changed digits come back.
    bool up = i % 2 == 0;
    arrows.push_back(timeKey(child, up ? "\x1bOA" : "\x1bOB", up ? "72" : "80"));
  }
  std::vector<double> escapes;
  for (int i = 0; i < 20; ++i) {
    // Byte 27 shows as its glyph, a left arrow.
    escapes.push_back(timeKey(child, "\x1b", "\u2190\u2190\u2190\u2190"));
    timeKey(child, "z", "zzzz");
  }
  child.type("!");
  struct rusage usage = {};
  child.wait(&usage);

  auto report = [](const char* what, const std::vector<double>& v) {
    Stats s = stats(v);
    std::printf("%-36s n=%4zu  median %6.3f ms  p90 %6.3f  p99 %6.3f  worst %6.3f\n", what,
                v.size(), s.median, s.p90, s.p99, s.worst);
  };
  report("letter key -> changed screen", letters);
  report("arrow key (ESC O A) -> changed screen", arrows);
  report("Esc alone (waits out the 25 ms)", escapes);
  return 0;
}
