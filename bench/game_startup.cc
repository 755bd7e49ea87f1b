// From exec to the title image on the terminal, and the game's peak memory:
// the real program started on a terminal of its own, once playing to a
// sound server of the benchmark's own (its device open) and once with no
// sound anywhere. Each run goes to the menu and quits. Goals: title under
// 15 ms; peak resident memory under 8 MB with sound, 5 MB without. Beside
// them, a curses program that prints one line and waits for a key.
//
// Usage: game_startup [game folder] [runs]   (build/game and 10 by default)
#include <curses.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pty_child.h"

namespace {

using zarn::e2e::PtyChild;

struct Runs {
  std::vector<double> start_ms;
  long peak_kb = 0;
  bool device_open = false;
  bool ok = true;
};

// Starts `body` `runs` times: the milliseconds until `shows` arrived, and
// the largest peak resident memory. `leave` gets the child out.
Runs measure(const std::function<int()>& body, const char* shows, int runs,
             const std::function<void(PtyChild&)>& leave) {
  Runs r;
  for (int i = 0; i < runs && r.ok; ++i) {
    auto start = zarn::bench::Clock::now();
    PtyChild child(body);
    if (!child.ok() || !zarn::bench::awaitText(child, shows, 5)) {
      r.ok = false;
      break;
    }
    r.start_ms.push_back(zarn::bench::msSince(start, zarn::bench::Clock::now()));
    leave(child);
    struct rusage usage = {};
    if (child.wait(&usage) != 0) r.ok = false;
    r.peak_kb = std::max(r.peak_kb, usage.ru_maxrss);
  }
  return r;
}

int curses_hello() {
  initscr();
  mvaddstr(10, 10, "Hello from curses");
  refresh();
  getch();
  endwin();
  return 0;
}

double mib(long kb) { return static_cast<double>(kb) / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "build/game";
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 10);
  zarn::bench::Report report;

  Runs naive =
      measure(curses_hello, "Hello from curses", runs, [](PtyChild& child) { child.type("x"); });

  zarn::bench::GameCopy game_folder(folder);
  zarn::bench::SoundServer server;
  if (!game_folder.ok() || !server.ok()) {
    report.failed(game_folder.ok() ? "game_startup: no sound server (is pulseaudio installed?)"
                                   : "game_startup: no game in " + folder);
    return report.exitStatus();
  }
  bool device_open = false;
  auto to_menu_and_quit = [&](PtyChild& child) {
    child.type(" ");
    zarn::bench::awaitText(child, "(Q)uit to DOS", 5);
    device_open = device_open || server.clients() > 0;
    child.type("q");
  };
  Runs sound = measure(zarn::bench::gameBody(game_folder.path(), &server),
                       "Zarnovelle Trivia Game Vol.1", runs, to_menu_and_quit);
  Runs silent = measure(zarn::bench::gameBody(game_folder.path(), nullptr),
                        "Zarnovelle Trivia Game Vol.1", runs, [](PtyChild& child) {
                          child.type(" ");
                          zarn::bench::awaitText(child, "(Q)uit to DOS", 5);
                          child.type("q");
                        });
  if (!naive.ok || !sound.ok || !silent.ok) {
    report.failed("game_startup: a run did not show its title or did not end with status 0");
    return report.exitStatus();
  }
  if (!device_open) report.failed("game_startup: the game never opened its sound device");

  std::vector<double> all = sound.start_ms;
  all.insert(all.end(), silent.start_ms.begin(), silent.start_ms.end());
  const double med = zarn::bench::median(all);
  report.row(
      "start -> title image on the terminal",
      zarn::bench::format("median %.1f ms, worst %.1f ms (%.0f runs)", med,
                          *std::max_element(all.begin(), all.end()),
                          static_cast<double>(all.size())),
      "< 15 ms",
      zarn::bench::format("curses hello: median %.1f ms", zarn::bench::median(naive.start_ms)),
      med < 15);
  const std::string hello = zarn::bench::format("curses hello: %.1f MiB", mib(naive.peak_kb));
  report.row("peak resident memory, sound device open",
             zarn::bench::format("%.1f MiB", mib(sound.peak_kb)), "< 8 MiB", hello,
             mib(sound.peak_kb) < 8);
  report.row("peak resident memory, no sound", zarn::bench::format("%.1f MiB", mib(silent.peak_kb)),
             "< 5 MiB", hello, mib(silent.peak_kb) < 5);
  return report.exitStatus();
}
