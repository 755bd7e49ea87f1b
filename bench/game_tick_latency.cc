// The countdown on the PC's schedule: the real game lets questions run out
// unanswered on a terminal of its own, and each tick's change is timed as
// it arrives on the terminal, against 4 s + k * 1 s from the arrival of the
// question's prompt. Goal: median under 2 ms late, worst under 10 ms. Beside
// it, the naive clock: a curses program that draws each tick and then
// sleeps a period, so every tick's drawing and wake-up add up.
//
// Usage: game_tick_latency [countdowns] [game folder]   (2 and build/game)
#include <curses.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pty_child.h"

namespace {

using zarn::bench::Clock;
using zarn::e2e::PtyChild;

// The naive clock: ten ticks, each drawn and then a period slept.
int naiveCountdown() {
  initscr();
  mvaddstr(20, 30, "Enter Answer (1-4)?");
  refresh();
  struct timespec period = {1, 0};
  nanosleep(&period, nullptr);
  for (int bonus = 90; bonus >= 0; bonus -= 10) {
    mvprintw(18, 43, " %d ", bonus);
    refresh();
    nanosleep(&period, nullptr);
  }
  endwin();
  return 0;
}

std::string summary(const std::vector<double>& ms) {
  return zarn::bench::format("median %.3f ms, worst %.3f ms (%.0f ticks)", zarn::bench::median(ms),
                             *std::max_element(ms.begin(), ms.end()),
                             static_cast<double>(ms.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const int countdowns = std::clamp(argc > 1 ? std::atoi(argv[1]) : 2, 1, 3);
  const std::string folder = argc > 2 ? argv[2] : "build/game";
  zarn::bench::Report report;

  // The naive clock, measured the same way against 1 s + k * 1 s.
  bool ok = true;
  std::vector<double> naive;
  {
    PtyChild child(naiveCountdown);
    std::string out;
    if (!zarn::bench::awaitText(child, "Enter Answer (1-4)?", 5, &out)) {
      report.failed("game_tick_latency: the naive clock did not start");
      return report.exitStatus();
    }
    // Its prompt came in the burst just read; then ten ticks.
    std::vector<Clock::time_point> bursts = zarn::bench::burstStarts(child, 13, 0.3, 10);
    struct rusage usage = {};
    child.wait(&usage);
    if (bursts.size() != 10) {
      report.failed("game_tick_latency: the naive clock did not tick");
      return report.exitStatus();
    }
    // Against the first tick, as the drift of the nine after it.
    for (size_t k = 1; k < bursts.size(); ++k) {
      naive.push_back(zarn::bench::msSince(bursts[0], bursts[k]) - 1e3 * static_cast<double>(k));
    }
  }

  zarn::bench::GameCopy game_folder(folder);
  if (!game_folder.ok()) {
    report.failed("game_tick_latency: no game in " + folder);
    return report.exitStatus();
  }
  PtyChild game(zarn::bench::gameBody(game_folder.path(), nullptr));
  if (!zarn::bench::awaitText(game, "Zarnovelle Trivia Game Vol.1", 5)) {
    report.failed("game_tick_latency: the game did not start");
    return report.exitStatus();
  }
  game.type(" ");
  if (!zarn::bench::awaitText(game, "(Q)uit to DOS", 5)) {
    report.failed("game_tick_latency: no menu");
    return report.exitStatus();
  }
  std::vector<double> ms;
  for (int q = 0; q < countdowns && ok; ++q) {
    game.type(q == 0 ? "p" : " ");
    // "(Q)uit" is the prompt's last print: the countdown is armed as it
    // goes out.
    if (!zarn::bench::awaitText(game, "(Q)uit", 15)) {
      ok = false;
      break;
    }
    // The burst that brought the prompt has just been read: time from now.
    const Clock::time_point prompt = Clock::now();
    std::vector<Clock::time_point> bursts = zarn::bench::burstStarts(game, 16, 0.3, 10);
    if (bursts.size() != 10) {
      ok = false;
      break;
    }
    for (size_t k = 1; k <= 10; ++k) {
      ms.push_back(zarn::bench::msSince(prompt, bursts[k - 1]) -
                   1e3 * (3 + static_cast<double>(k)));
    }
    if (!zarn::bench::awaitText(game, "Press Any Key...", 10)) ok = false;
  }
  game.type("q");
  struct rusage usage = {};
  game.wait(&usage);
  if (!ok) {
    report.failed("game_tick_latency: the countdown did not run as expected");
    return report.exitStatus();
  }
  std::printf("tick lateness (ms):");
  for (size_t i = 0; i < ms.size(); ++i) std::printf("%s%.3f", i % 10 == 0 ? "\n  " : " ", ms[i]);
  std::printf("\n");
  const double med = zarn::bench::median(ms);
  const double worst = *std::max_element(ms.begin(), ms.end());
  report.row("countdown ticks on the terminal against 4 s + k * 1 s", summary(ms),
             "median < 2 ms, worst < 10 ms",
             "sleep a period after each tick: drift " + summary(naive), med < 2 && worst < 10);
  return report.exitStatus();
}
