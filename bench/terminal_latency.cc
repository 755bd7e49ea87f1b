// Key latency of the real game: the menu's arrow keys, typed into the
// program's own terminal, timed until the whole change (the old item plain
// again and the new one highlighted) has come back. Goal: median under 2 ms.
// Beside it, the naive floor: a small curses program that redraws two lines
// for each key it reads.
//
// Usage: terminal_latency [moves] [game folder]   (300 and build/game)
#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pty_child.h"

namespace {

using zarn::e2e::PtyChild;

// The arrows as xterm sends them in keypad mode.
constexpr const char* kDown = "\x1bOB";
constexpr const char* kUp = "\x1bOA";

// The items' labels, without their trailing blanks.
const char* const kLabels[4] = {"(P)lay Game", "(I)nstructions", "(H)ighscores", "(Q)uit to DOS"};

// Whether `out` holds the whole move from item `from` to item `to`: the new
// item with its ">" and the old one without.
bool wholeMove(const std::string& out, int from, int to) {
  if (out.find(std::string(">") + kLabels[to]) == std::string::npos) return false;
  for (size_t at = out.find(kLabels[from]); at != std::string::npos;
       at = out.find(kLabels[from], at + 1)) {
    if (at == 0 || out[at - 1] != '>') return true;
  }
  return false;
}

// Types `key` and returns the milliseconds until `done` holds for what came
// back, or a negative number when it never did.
template <typename Done>
double timeKey(PtyChild& child, const char* key, Done done) {
  std::string out;
  auto start = zarn::bench::Clock::now();
  child.type(key);
  bool seen = child.readUntilDone(2.0, &out, done);
  auto end = zarn::bench::Clock::now();
  std::string rest;
  child.readUntilQuiet(0.005, 0.5, &rest);  // nothing of this key left to come
  if (!seen) std::fprintf(stderr, "terminal_latency: after the key came only: %s\n", out.c_str());
  return seen ? zarn::bench::msSince(start, end) : -1;
}

// The naive floor: a blocking read of each key and two lines redrawn.
int naiveMenu() {
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  int selected = 0;
  mvaddstr(20, 0, "ready");
  refresh();
  for (;;) {
    int ch = getch();
    if (ch == 'q') break;
    int next = ch == KEY_DOWN ? (selected + 1) % 4 : (selected + 3) % 4;
    attrset(A_NORMAL);
    mvaddstr(7 + selected, 23, (std::string(kLabels[selected]) + "  ").c_str());
    selected = next;
    attrset(A_REVERSE);
    mvaddstr(7 + selected, 23, (std::string(">") + kLabels[selected]).c_str());
    refresh();
  }
  endwin();
  return 0;
}

// Moves the highlight down three times and up three times, over and over;
// the milliseconds of each move.
std::vector<double> timeMoves(PtyChild& child, int moves, bool* ok) {
  std::vector<double> ms;
  int selected = 0;
  for (int i = 0; i < moves; ++i) {
    const bool down = (i / 3) % 2 == 0;
    const int next = down ? selected + 1 : selected - 1;
    double t = timeKey(child, down ? kDown : kUp,
                       [&](const std::string& s) { return wholeMove(s, selected, next); });
    if (t < 0) {
      *ok = false;
      return ms;
    }
    ms.push_back(t);
    selected = next;
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int moves = std::max(6, argc > 1 ? std::atoi(argv[1]) : 300);
  const std::string folder = argc > 2 ? argv[2] : "build/game";
  zarn::bench::Report report;

  bool naive_ok = true;
  std::vector<double> naive;
  {
    PtyChild child(naiveMenu);
    if (!zarn::bench::awaitText(child, "ready", 5)) {
      report.failed("terminal_latency: the naive program did not start");
      return report.exitStatus();
    }
    naive = timeMoves(child, moves, &naive_ok);
    child.type("q");
    struct rusage usage = {};
    child.wait(&usage);
  }

  zarn::bench::GameCopy game_folder(folder);
  if (!game_folder.ok()) {
    report.failed("terminal_latency: no game in " + folder);
    return report.exitStatus();
  }
  PtyChild game(zarn::bench::gameBody(game_folder.path(), nullptr));
  std::string out;
  if (!zarn::bench::awaitText(game, "Zarnovelle Trivia Game Vol.1", 5)) {
    report.failed("terminal_latency: the game did not start");
    return report.exitStatus();
  }
  game.type(" ");
  if (!zarn::bench::awaitText(game, "(Q)uit to DOS", 5)) {
    report.failed("terminal_latency: no menu");
    return report.exitStatus();
  }
  game.readUntilQuiet(0.3, 3, &out);
  bool ok = true;
  std::vector<double> ms = timeMoves(game, moves, &ok);
  game.type("q");
  struct rusage usage = {};
  game.wait(&usage);
  if (!ok || !naive_ok) {
    report.failed(std::string("terminal_latency: a move never came back whole from ") +
                  (ok ? "the naive program" : "the game"));
    return report.exitStatus();
  }

  const double med = zarn::bench::median(ms);
  report.row("menu arrow -> whole change on the terminal",
             zarn::bench::format("median %.3f ms, p90 %.3f, p99 %.3f (%.0f moves)", med,
                                 zarn::bench::quantile(ms, 0.9), zarn::bench::quantile(ms, 0.99),
                                 static_cast<double>(ms.size())),
             "median < 2 ms",
             zarn::bench::format("curses redraw of two lines: median %.3f ms, p99 %.3f",
                                 zarn::bench::median(naive), zarn::bench::quantile(naive, 0.99)),
             med < 2);
  return report.exitStatus();
}
