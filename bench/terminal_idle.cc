// What waiting costs: the real game, playing to a sound server of its own
// (PulseAudio with a null sink), in each of its waiting states: the title
// with its prompt, the menu, a question's countdown and the box after it.
// The CPU time of the game and of the server together, over the same
// window, must stay under 0.2 % of one core. Beside it, the naive ways of
// waiting on the same kind of terminal: a busy poll of curses, curses'
// timeout(10), and one blocking poll.
//
// Usage: terminal_idle [seconds per state] [game folder]   (20 and build/game)
//
// A window starts as soon as the state is drawn, so it includes what the
// sound server spends winding down after the state's tones (PulseAudio's
// suspend-on-idle waits 5 s); the countdown's window is the rest of its
// 13 s, ticks and their tones included.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench_support.h"
#include "pty_child.h"

namespace {

using zarn::bench::CpuUse;
using zarn::bench::cpuUse;
using zarn::e2e::PtyChild;

struct Share {
  CpuUse game;
  CpuUse server;
  double over = 0;
  double percent() const { return 100 * (game.seconds + server.seconds) / over; }
};

// The CPU of `game` and `server` (when there is one) over `seconds`, while
// whatever the game writes is read away.
Share measureWindow(PtyChild& game, pid_t server, double seconds) {
  CpuUse g0 = cpuUse(game.pid());
  CpuUse s0 = server > 0 ? cpuUse(server) : CpuUse{};
  auto t0 = zarn::bench::Clock::now();
  std::string sink;
  game.readFor(seconds, &sink);
  Share share;
  share.over = std::chrono::duration<double>(zarn::bench::Clock::now() - t0).count();
  share.game = cpuUse(game.pid()) - g0;
  if (server > 0) share.server = cpuUse(server) - s0;
  return share;
}

// The naive ways, each in a child of its own on a terminal like the game's.
double naivePercent(const std::function<void()>& wait, double seconds) {
  PtyChild child([&] {
    initscr();
    cbreak();
    noecho();
    wait();
    endwin();
    return 0;
  });
  if (!child.ok()) return -1;
  std::string out;
  child.readFor(0.3, &out);  // past its start
  Share s = measureWindow(child, -1, seconds);
  child.type("x");
  struct rusage usage = {};
  child.wait(&usage);
  return s.percent();
}

}  // namespace

int main(int argc, char** argv) {
  const double window = std::clamp(argc > 1 ? std::atof(argv[1]) : 20.0, 1.0, 60.0);
  const std::string folder = argc > 2 ? argv[2] : "build/game";
  zarn::bench::Report report;

  // The naive ways first: they run until a key, which comes after the window.
  const double busy = naivePercent(
      [] {
        nodelay(stdscr, TRUE);
        while (getch() == ERR) {
        }
      },
      std::min(window, 2.0));
  const double timeout10 = naivePercent(
      [] {
        timeout(10);
        while (getch() == ERR) {
        }
      },
      std::min(window, 10.0));
  const double blocking = naivePercent(
      [] {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        poll(&p, 1, -1);
      },
      window);
  const std::string naive = zarn::bench::format(
      "busy poll %.1f %%, timeout(10) %.2f %%, blocking poll %.3f %%", busy, timeout10, blocking);

  zarn::bench::SoundServer server;
  if (!server.ok()) {
    report.failed("terminal_idle: no sound server (is pulseaudio installed?)");
    return report.exitStatus();
  }
  zarn::bench::GameCopy game_folder(folder);
  if (!game_folder.ok()) {
    report.failed("terminal_idle: no game in " + folder);
    return report.exitStatus();
  }
  PtyChild game(zarn::bench::gameBody(game_folder.path(), &server));
  if (!game.ok()) {
    report.failed("terminal_idle: forkpty failed");
    return report.exitStatus();
  }

  struct State {
    const char* name;
    const char* key;    // typed to reach the state
    const char* shows;  // what the state has on screen once drawn
    double draw_time;   // the longest it may take to get there
    double longest;     // the longest window the state lasts for
  };
  const State states[] = {
      {"title, prompt shown", "", "Press any key...", 8, 1e9},
      {"menu", " ", "(Q)uit to DOS", 5, 1e9},
      {"countdown", "p", "Enter Answer (1-4)?", 10, 12},
      {"box after the countdown", "", "Press Any Key...", 20, 1e9},
  };
  bool device_open = false;
  for (const State& s : states) {
    game.type(s.key);
    if (!zarn::bench::awaitText(game, s.shows, s.draw_time)) {
      report.failed(std::string("terminal_idle: the game never showed \"") + s.shows + "\"");
      return report.exitStatus();
    }
    std::string sink;
    game.readUntilQuiet(0.3, 3, &sink);  // the rest of its drawing and tones
    device_open = device_open || server.clients() > 0;
    Share share = measureWindow(game, server.pid(), std::min(window, s.longest));
    const double pct = share.percent();
    report.row(std::string("idle CPU, ") + s.name + ", game + sound server",
               zarn::bench::format(
                   "%.3f %% (game %.3f %%, server %.3f %%; %.1f wakeups/s)", pct,
                   100 * share.game.seconds / share.over, 100 * share.server.seconds / share.over,
                   static_cast<double>(share.game.wakeups + share.server.wakeups) / share.over),
               "< 0.2 %", naive, pct < 0.2);
  }
  game.type("q");  // Q at the box ends the program
  struct rusage usage = {};
  int status = game.wait(&usage);
  if (status != 0)
    report.failed("terminal_idle: the game ended with status " + std::to_string(status));
  std::printf("sound device open on the server during the run: %s\n",
              device_open ? "yes" : "NO (the game ran silent)");
  if (!device_open) report.failed("terminal_idle: the game never opened its sound device");
  return report.exitStatus();
}
