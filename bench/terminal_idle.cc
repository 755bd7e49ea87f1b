// What waiting for a key costs on the real terminal platform: the CPU time
// of a child that waits 13 seconds (the length of a question's countdown)
// with no key, on a pseudo-terminal of its own. Goal: under 0.2 % of one
// core. Beside it, the naive way: a loop that polls curses for a key.
//
// Usage: terminal_idle [seconds]   (13 by default)
#include <curses.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless/memory_file_system.h"
#include "console/terminal/terminal_platform.h"
#include "pty_child.h"

namespace {

using zarn::Console;
using zarn::e2e::PtyChild;

double seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; }

// CPU seconds (user and system) and voluntary context switches of this
// process so far.
struct Usage {
  double cpu = 0;
  long blocks = 0;
};

Usage selfUsage() {
  struct rusage u = {};
  getrusage(RUSAGE_SELF, &u);
  return {seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_nvcsw};
}

void report(int fd, const Usage& from, const Usage& to) {
  std::string line =
      std::to_string(to.cpu - from.cpu) + " " + std::to_string(to.blocks - from.blocks) + "\n";
  if (write(fd, line.data(), line.size()) < 0) std::exit(1);
}

// The answer wait of a question: the keyboard polled while a one-second
// timer lowers the bonus, optionally with a blinking prompt on screen. Only
// the wait is measured, not the start or the end.
int countdown(int fd, double length, bool blinking) {
  std::string error;
  auto terminal = zarn::TerminalPlatform::open(&error);
  if (!terminal) {
    std::fprintf(stderr, "terminal_idle: %s\n", error.c_str());
    return 1;
  }
  zarn::MemoryFileSystem files;
  Console console(*terminal, files);
  console.setColor(15, 1);
  console.clearScreen();
  console.locate(10, 20);
  console.printText("What is the name of the lighthouse keeper?");
  if (blinking) {
    console.setColor(14 + 16, 1);
    console.locate(24, 30);
    console.printText("Press Any Key...");
  }
  int bonus = 100;
  console.setTimer(1, [&] {
    bonus -= 10;
    console.setColor(15, 1);
    console.locate(3, 70);
    console.printText(std::to_string(bonus) + "  ");
  });
  // Out with the first screen, then measure the wait alone.
  std::vector<zarn::Key> none;
  terminal->present(console.screen());
  terminal->waitInput(terminal->now() + 0.05, false, none);
  Usage from = selfUsage();
  console.timerOn();
  double end = terminal->now() + length;
  while (terminal->now() < end) {
    if (!console.pollKey().empty()) break;
  }
  report(fd, from, selfUsage());
  return 0;
}

// The naive wait: ask curses for a key again and again.
int busyPoll(int fd, double length) {
  initscr();
  nodelay(stdscr, TRUE);
  Usage from = selfUsage();
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(length);
  while (std::chrono::steady_clock::now() < end) getch();
  report(fd, from, selfUsage());
  endwin();
  return 0;
}

Usage measure(const std::function<int(int)>& body) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  PtyChild child([&] {
    close(fds[0]);
    return body(fds[1]);
  });
  close(fds[1]);
  if (!child.ok()) {
    std::fprintf(stderr, "terminal_idle: forkpty failed\n");
    std::exit(1);
  }
  struct rusage usage = {};
  int status = child.wait(&usage);
  char buf[128] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  if (status != 0 || n <= 0) {
    std::fprintf(stderr, "terminal_idle: child ended with %d\n", status);
    std::exit(1);
  }
  Usage u;
  std::sscanf(buf, "%lf %ld", &u.cpu, &u.blocks);
  return u;
}

}  // namespace

int main(int argc, char** argv) {
  double length = argc > 1 ? std::atof(argv[1]) : 13;
  Usage plain = measure([&](int fd) { return countdown(fd, length, false); });
  Usage blink = measure([&](int fd) { return countdown(fd, length, true); });
  double naive_length = std::min(length, 2.0);
  Usage naive = measure([&](int fd) { return busyPoll(fd, naive_length); });

  auto line = [](const char* what, const Usage& u, double over) {
    std::printf("%-44s %8.2f ms CPU in %4.1f s = %7.3f %% of one core, %ld blocking waits\n", what,
                u.cpu * 1e3, over, 100 * u.cpu / over, u.blocks);
  };
  line("countdown wait, 1 s timer", plain, length);
  line("countdown wait, 1 s timer, blinking prompt", blink, length);
  line("naive: busy poll of curses getch()", naive, naive_length);
  return 0;
}
