// How late the countdown ticks fire on the real terminal platform: the game
// itself runs in a child on a pseudo-terminal of its own and lets three
// questions run out unanswered (30 ticks). Each tick's lateness is the time
// its tone starts (the tick handler's first sound) minus the deadline the
// answer wait slept to, which is the tick's due time. Goal: median under
// 2 ms, worst under 10 ms. The child's CPU time over the whole run is shown
// beside it.
//
// Usage: game_tick_latency [countdowns]   (3 by default, 1 to 3)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "bank/question_bank.h"
#include "console/console.h"
#include "console/headless/memory_file_system.h"
#include "console/terminal/terminal_platform.h"
#include "game/game.h"
#include "pty_child.h"

namespace {

using zarn::Key;
using zarn::Platform;
using zarn::Tone;

// Thrown once the wanted countdowns have run.
struct Done {};

// Passes everything to the terminal platform and watches the game: the
// deadline of every wait for a key, the start of every tick tone. The boxes
// between questions (waits with no deadline) get a key at once.
class WatchingPlatform : public Platform {
 public:
  WatchingPlatform(Platform& inner, int countdowns) : inner_(inner), countdowns_(countdowns) {}

  double now() override { return inner_.now(); }
  double secondsSinceMidnight() override { return inner_.secondsSinceMidnight(); }
  void present(const zarn::Screen& screen) override { inner_.present(screen); }
  double toneLead() const override { return inner_.toneLead(); }
  double printPace() const override { return inner_.printPace(); }

  void waitInput(double deadline, bool for_input, std::vector<Key>& keys) override {
    if (for_input && std::isinf(deadline)) {
      if (ticks_ >= 10 * countdowns_) throw Done{};
      keys.push_back(" ");  // the box between questions
      return;
    }
    if (for_input) deadline_ = deadline;
    inner_.waitInput(deadline, for_input, keys);
  }

  void startTone(const Tone& tone) override {
    const bool tick = tone.hz >= 780 && tone.hz <= 1230 && std::fmod(tone.hz - 780, 50) == 0 &&
                      std::fabs(tone.duration - 1 / zarn::kTicksPerSecond) < 1e-9;
    if (tick) {
      lateness_.push_back(inner_.now() - deadline_);
      ++ticks_;
    }
    inner_.startTone(tone);
  }

  const std::vector<double>& lateness() const { return lateness_; }

 private:
  Platform& inner_;
  int countdowns_;
  double deadline_ = 0;
  int ticks_ = 0;
  std::vector<double> lateness_;
};

std::string highScores() {
  std::string text;
  for (int row = 1; row <= 10; ++row) text += "Nobody\r\n 99999 \r\n";
  return text;
}

// The child: one game whose questions run out; writes the latencies (in
// seconds, one a line) to `out`.
int playUnanswered(int countdowns, int out) {
  std::vector<double> lateness;
  {
    std::string error;
    std::unique_ptr<zarn::TerminalPlatform> terminal = zarn::TerminalPlatform::open(&error);
    if (!terminal) {
      dprintf(out, "error %s\n", error.c_str());
      return 1;
    }
    WatchingPlatform watching(*terminal, countdowns);
    zarn::MemoryFileSystem files;
    files.files["highscor.sys"] = highScores();
    zarn::Console console(watching, files);
    zarn::App app(console);
    app.display_mode.value = 1;
    zarn::fillQuestionBank(app.bank);
    console.setColor(15, 0);
    console.clearScreen();
    try {
      zarn::startGame(app);
    } catch (const Done&) {
    }
    lateness = watching.lateness();
  }
  for (double late : lateness) dprintf(out, "%.9f\n", late);
  return 0;
}

double seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  const int countdowns = std::clamp(argc > 1 ? std::atoi(argv[1]) : 3, 1, 3);
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("game_tick_latency: pipe");
    return 1;
  }
  struct rusage usage = {};
  int status;
  {
    zarn::e2e::PtyChild child([&] {
      close(fds[0]);
      return playUnanswered(countdowns, fds[1]);
    });
    close(fds[1]);
    if (!child.ok()) {
      std::fprintf(stderr, "game_tick_latency: forkpty failed\n");
      return 1;
    }
    status = child.wait(&usage);
  }
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  if (status != 0 || text.rfind("error ", 0) == 0) {
    std::fprintf(stderr, "game_tick_latency: child ended with %d: %s\n", status, text.c_str());
    return 1;
  }

  std::vector<double> ms;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;
    ms.push_back(std::atof(text.substr(pos, end - pos).c_str()) * 1e3);
    pos = end + 1;
  }
  if (ms.size() != static_cast<size_t>(10 * countdowns)) {
    std::fprintf(stderr, "game_tick_latency: %zu ticks seen, %d expected\n", ms.size(),
                 10 * countdowns);
    return 1;
  }
  std::printf("tick lateness (ms), %d unanswered countdowns:\n", countdowns);
  for (size_t i = 0; i < ms.size(); ++i) {
    std::printf("%7.3f%s", ms[i], (i + 1) % 10 == 0 ? "\n" : " ");
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted.size() % 2 == 1
                            ? sorted[sorted.size() / 2]
                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
  const double worst = sorted.back();
  const double best = sorted.front();
  std::printf("median %.3f ms (goal < 2), worst %.3f ms (goal < 10), best %.3f ms: %s\n", median,
              worst, best, median < 2 && worst < 10 ? "within budget" : "OVER BUDGET");
  const double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  std::printf("child CPU over the whole run (start-up, animations, sounds, waits): %.1f ms\n",
              cpu * 1e3);
  return median < 2 && worst < 10 ? 0 : 2;
}
