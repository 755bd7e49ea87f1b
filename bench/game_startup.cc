// From exec to the title image on the terminal, and the game's peak memory.
// Starts the real program on a pseudo-terminal of its own in the game folder,
// times until the title's text has been written to the terminal (goal: under
// 30 ms), then plays into the menu and quits, and reads the child's peak
// resident memory (goal: under 10 MB).
//
// Usage: game_startup [game folder] [runs]   (build/game and 20 by default)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_child.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "build/game";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  std::vector<double> startup_ms;
  long peak_kb = 0;
  for (int run = 0; run < runs; ++run) {
    auto start = zarn::e2e::PtyChild::Clock::now();
    zarn::e2e::PtyChild child([&] {
      if (chdir(folder.c_str()) != 0) return 2;
      execl("./zarnovelle", "zarnovelle", static_cast<char*>(nullptr));
      return 3;
    });
    if (!child.ok()) return 1;
    std::string out;
    bool shown = child.readUntilDone(5, &out, [](const std::string& o) {
      return o.find("Zarnovelle Trivia Game Vol.1") != std::string::npos;
    });
    auto seen = zarn::e2e::PtyChild::Clock::now();
    if (!shown) {
      std::fprintf(stderr, "game_startup: the title never came (%zu bytes)\n", out.size());
      return 1;
    }
    startup_ms.push_back(std::chrono::duration<double, std::milli>(seen - start).count());
    child.type(" ");  // to the menu
    child.readUntilDone(
        5, &out, [](const std::string& o) { return o.find("(Q)uit to DOS") != std::string::npos; });
    child.type("q");
    rusage usage{};
    if (child.wait(&usage) != 0) {
      std::fprintf(stderr, "game_startup: the game did not end with status 0\n");
      return 1;
    }
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  std::sort(startup_ms.begin(), startup_ms.end());
  std::printf(
      "start -> title image on screen: median %.1f ms, worst %.1f ms over %d runs"
      "   (goal: under 30 ms)\n",
      startup_ms[startup_ms.size() / 2], startup_ms.back(), runs);
  std::printf("peak resident memory of the game: %.1f MB   (goal: under 10 MB)\n",
              static_cast<double>(peak_kb) / 1024.0);
  return 0;
}
