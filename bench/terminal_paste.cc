// A paste and a flood into the real game: 10 MB pasted into the name field,
// 1 MB of pasted Up and Down at the menu, and the keyboard's arrows held at
// 16,000 keys a second. For each, how much the game's peak resident memory
// grew, and how much later than on a game with nothing before it the next
// key is answered (Enter in the name field, Q at the menu), timed from the
// handing over of the load's last byte. Goals: under 1 MB, under 100 ms.
// Beside them, the naive way: a curses program that reads every key the
// 1 MB of arrows brings into a queue without bound and answers the next key
// only once it has gone through them all.
//
// Usage: terminal_paste [game folder] [flood seconds]   (build/game and 5)
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <thread>

#include "app/data_files.h"
#include "bench_support.h"
#include "pty_child.h"

namespace {

using zarn::bench::Clock;
using zarn::e2e::PtyChild;

constexpr const char* kUp = "\x1bOA";
constexpr const char* kDown = "\x1bOB";

// A resident-memory figure of /proc/PID/status ("VmHWM", "VmRSS"), in kB.
long memoryKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Hands `bytes` to the child's terminal as fast as it takes them, reading
// away what it writes meanwhile (a child blocked on its output would never
// read the rest). Returns when the last byte has been handed over.
void paste(PtyChild& child, const std::string& bytes) {
  int flags = fcntl(child.master(), F_GETFL);
  fcntl(child.master(), F_SETFL, flags | O_NONBLOCK);
  size_t at = 0;
  char sink[65536];
  while (at < bytes.size()) {
    pollfd p{child.master(), POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    if ((p.revents & POLLIN) != 0) {
      while (read(child.master(), sink, sizeof sink) > 0) {
      }
    }
    if ((p.revents & POLLOUT) != 0) {
      ssize_t n =
          write(child.master(), bytes.data() + at, std::min<size_t>(bytes.size() - at, 65536));
      if (n > 0) at += static_cast<size_t>(n);
    }
  }
  fcntl(child.master(), F_SETFL, flags);
}

// Types `keys_per_ms` every millisecond for `seconds`, as a keyboard flood
// does.
void flood(PtyChild& child, const std::string& keys_per_ms, double seconds) {
  int flags = fcntl(child.master(), F_GETFL);
  fcntl(child.master(), F_SETFL, flags | O_NONBLOCK);
  char sink[65536];
  const auto start = Clock::now();
  for (int ms = 0; ms < static_cast<int>(seconds * 1000); ++ms) {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
    while (read(child.master(), sink, sizeof sink) > 0) {
    }
    std::string_view rest = keys_per_ms;
    while (!rest.empty()) {
      ssize_t n = write(child.master(), rest.data(), rest.size());
      if (n > 0) {
        rest.remove_prefix(static_cast<size_t>(n));
      } else {
        pollfd p{child.master(), POLLIN | POLLOUT, 0};
        poll(&p, 1, 10);
        while (read(child.master(), sink, sizeof sink) > 0) {
        }
      }
    }
  }
  fcntl(child.master(), F_SETFL, flags);
}

// Milliseconds from now until `done(output, ended)` holds for what comes
// back (`ended` once the program has closed its terminal), typing `probe`
// every 5 ms meanwhile: a key typed while the type-ahead is still full of
// the paste is dropped, as on the PC, so the first may not count. -1 when
// it never holds within `seconds`.
template <typename Done>
double answer(PtyChild& child, const char* probe, Done done, double seconds) {
  const auto start = Clock::now();
  auto last_probe = start - std::chrono::seconds(1);
  std::string out;
  bool ended = false;
  while (zarn::bench::msSince(start, Clock::now()) < seconds * 1000) {
    if (!ended && zarn::bench::msSince(last_probe, Clock::now()) >= 5) {
      child.type(probe);
      last_probe = Clock::now();
    }
    pollfd p{child.master(), POLLIN, 0};
    if (!ended && poll(&p, 1, 1) > 0) {
      char buf[8192];
      ssize_t n = read(child.master(), buf, sizeof buf);
      if (n > 0) out.append(buf, static_cast<size_t>(n));
      if (n <= 0) ended = true;
    }
    if (done(out, ended)) return zarn::bench::msSince(start, Clock::now());
  }
  return -1;
}

// The naive way: every key read into a queue without bound, each answered
// with a redraw of one line, and a probe that ends it answered only in turn.
int naiveReader() {
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  mvaddstr(20, 0, "ready");
  refresh();
  std::deque<int> queue;
  for (;;) {
    for (int ch; (ch = getch()) != ERR;) queue.push_back(ch);
    if (queue.empty()) {
      napms(1);
      continue;
    }
    int ch = queue.front();
    queue.pop_front();
    if (ch == '!') break;
    mvprintw(10, 0, "key %d, %zu waiting   ", ch, queue.size());
    refresh();
  }
  mvaddstr(21, 0, "answered");
  refresh();
  napms(200);
  endwin();
  return 0;
}

// A table whose every score is below zero, so that the table viewer (score
// 0) goes to the name field.
void writeLowTable(const std::string& folder) {
  std::ofstream table(folder + "/" + zarn::kHighScoreFile, std::ios::binary);
  for (int r = 0; r < 10; ++r) table << "Bench\r\n-1 \r\n";
}

std::string repeated(const std::string& unit, size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

// Takes a game just started to its menu.
bool toMenu(PtyChild& game) {
  if (!zarn::bench::awaitText(game, "Zarnovelle Trivia Game Vol.1", 5)) return false;
  game.type(" ");
  if (!zarn::bench::awaitText(game, "(Q)uit to DOS", 5)) return false;
  std::string out;
  game.readUntilQuiet(0.2, 2, &out);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "build/game";
  const double flood_seconds = argc > 2 ? std::atof(argv[2]) : 5;
  zarn::bench::Report report;
  zarn::bench::GameCopy game_folder(folder);
  if (!game_folder.ok()) {
    report.failed("terminal_paste: no game in " + folder);
    return report.exitStatus();
  }
  writeLowTable(game_folder.path());

  const std::string up_down = repeated(std::string(kUp) + kDown, 1 << 20);
  const std::string letters = repeated("Pasted text, ", 10 << 20);

  // The naive reader with the 1 MB of arrows.
  double naive_ms = -1;
  {
    PtyChild naive(naiveReader);
    if (zarn::bench::awaitText(naive, "ready", 5)) {
      paste(naive, up_down);
      naive_ms = answer(
          naive, "!",
          [](const std::string& o, bool) { return o.find("answered") != std::string::npos; }, 120);
    }
    struct rusage usage = {};
    naive.wait(&usage);
  }
  const std::string naive_text =
      naive_ms < 0 ? "never answered (1 MB of arrows)"
                   : zarn::bench::format("answers after %.0f ms (1 MB of arrows)", naive_ms);

  // The name field answers Enter with the saved table, the menu answers Q
  // by ending. Each answer is timed once after the load and once on a game
  // that had none, and the load's cost is the difference.
  // (The probes that follow the saving Enter may take the key wait after it
  // before it is shown, and bring the menu.)
  auto saved = [](const std::string& o, bool) {
    return o.find("Press any key") != std::string::npos ||
           o.find("(Q)uit to DOS") != std::string::npos;
  };
  auto ended = [](const std::string&, bool end) { return end; };
  enum class Load { None, Letters, Arrows, Flood };
  struct Run {
    const char* what;
    Load load;
    bool at_name;
  };
  const Run runs[] = {{"10 MB pasted into the name field", Load::Letters, true},
                      {"1 MB of Up/Down pasted at the menu", Load::Arrows, false},
                      {"arrows at 16,000 keys/s at the menu", Load::Flood, false}};
  for (const Run& run : runs) {
    double ms[2] = {-1, -1};
    long grown_kb = 0;
    for (int loaded = 0; loaded < 2; ++loaded) {
      PtyChild game(zarn::bench::gameBody(game_folder.path(), nullptr));
      if (!toMenu(game)) {
        report.failed(std::string("terminal_paste: the game did not reach its menu for ") +
                      run.what);
        return report.exitStatus();
      }
      writeLowTable(game_folder.path());
      if (run.at_name) {
        game.type("h");
        if (!zarn::bench::awaitText(game, "Enter Name:", 5)) {
          report.failed("terminal_paste: no name field");
          return report.exitStatus();
        }
        std::string out;
        game.readUntilQuiet(0.2, 2, &out);
      }
      const long before = memoryKb(game.pid(), "VmHWM");
      if (loaded == 1) {
        if (run.load == Load::Letters) paste(game, letters);
        if (run.load == Load::Arrows) paste(game, up_down);
        if (run.load == Load::Flood)
          flood(game, repeated(std::string(kDown) + kUp, 16 * 3), flood_seconds);
        grown_kb = memoryKb(game.pid(), "VmHWM") - before;
      }
      if (run.at_name) {
        ms[loaded] = answer(game, "\r", saved, 30);
      } else {
        ms[loaded] = answer(game, "q", ended, 30);
      }
    }
    if (ms[0] < 0 || ms[1] < 0) {
      report.row(std::string(run.what) + ": answer to the next key", "never answered", "< 100 ms",
                 naive_text, false);
      continue;
    }
    const double cost = ms[1] - ms[0];
    report.row(std::string(run.what) + ": the next key answered later by, peak memory grown by",
               zarn::bench::format("%.1f ms (%.1f after it, %.1f without), +%.0f kB", cost, ms[1],
                                   ms[0], static_cast<double>(grown_kb)),
               "< 100 ms, < 1024 kB", naive_text, cost < 100 && grown_kb < 1024);
  }
  return report.exitStatus();
}
