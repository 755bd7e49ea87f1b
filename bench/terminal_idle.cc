// What waiting costs: the real game, playing to a sound server of its own
// (PulseAudio with a null sink), in each of its waiting states: the title
// with its prompt, the menu, a question's countdown and the box after it.
// The CPU time of the game and of the server together, over the same
// window, must stay under 0.2 % of one core (the countdown's: or within
// 1.2 x a minimal client playing its ticks, see below). Beside it, the naive ways of
// waiting on the same kind of terminal: a busy poll of curses, curses'
// timeout(10), and one blocking poll.
//
// Usage: terminal_idle [seconds per state] [game folder]   (20 and build/game)
//
// A window starts as soon as the state is drawn, so it includes what the
// sound server spends winding down after the state's tones (PulseAudio's
// suspend-on-idle waits 5 s); the countdown's window is the rest of its
// 13 s, ticks and their tones included. The countdown is held against a
// minimal pa_simple client playing the same tick once a second to the same
// server over the same window, measured after the game in the same run:
// under 0.2 %, or within 1.2 x of the client. Then the countdown and its client once more on
// PipeWire's pulse service (pipewire, wireplumber and pipewire-pulse of the
// benchmark's own, the CPU of all three counted as the server's); where
// PipeWire is missing or does not start, that half fails and says why.
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef ZARN_BENCH_PA_SIMPLE
#include <pulse/simple.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// The CPU of `game` and of the `server` processes (none, or all of a sound
// server's) over `seconds`, while whatever the game writes is read away.
Share measureWindow(PtyChild& game, const std::vector<pid_t>& server, double seconds) {
  auto serverUse = [&server] {
    CpuUse sum;
    for (pid_t pid : server) {
      const CpuUse u = cpuUse(pid);
      sum.seconds += u.seconds;
      sum.wakeups += u.wakeups;
    }
    return sum;
  };
  CpuUse g0 = cpuUse(game.pid());
  CpuUse s0 = serverUse();
  auto t0 = zarn::bench::Clock::now();
  std::string sink;
  game.readFor(seconds, &sink);
  Share share;
  share.over = std::chrono::duration<double>(zarn::bench::Clock::now() - t0).count();
  share.game = cpuUse(game.pid()) - g0;
  share.server = serverUse() - s0;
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
  Share s = measureWindow(child, {}, seconds);
  child.type("x");
  struct rusage usage = {};
  child.wait(&usage);
  return s.percent();
}

#ifdef ZARN_BENCH_PA_SIMPLE
// The countdown's sound the plainest way: a pa_simple client with the
// server's default buffering that plays the tick (1 tick of 1000 Hz) once a
// second, draining after each. Runs until killed.
int paSimpleTicks(const std::string& server) {
  const pa_sample_spec sample = {PA_SAMPLE_FLOAT32NE, 48000, 1};
  int error = 0;
  pa_simple* s = pa_simple_new(server.c_str(), "baseline", PA_STREAM_PLAYBACK, nullptr, "tick",
                               &sample, nullptr, nullptr, &error);
  if (s == nullptr) return 1;
  std::vector<float> tick(static_cast<std::size_t>(48000 / 18.2));
  const double period = 48000 / 1193182.0 * 1193;  // frames per cycle at 1000 Hz
  for (std::size_t i = 0; i < tick.size(); ++i) {
    tick[i] = std::fmod(static_cast<double>(i), period) < period / 2 ? 0.2f : -0.2f;
  }
  auto next = zarn::bench::Clock::now();
  for (;;) {
    if (pa_simple_write(s, tick.data(), tick.size() * sizeof(float), &error) < 0) return 1;
    if (pa_simple_drain(s, &error) < 0) return 1;
    next += std::chrono::seconds(1);
    std::this_thread::sleep_until(next);
  }
}
#endif

// The countdown's window: its share of a core, or -1 when the run failed
// (said in the report), and the figures behind it.
struct Countdown {
  double percent = -1;
  std::string detail;
};

// The figures of a window, as every row shows them.
std::string shareDetail(const Share& share, double pct) {
  return zarn::bench::format(
      "%.3f %% (game %.3f %%, server %.3f %%; %.1f wakeups/s)", pct,
      100 * share.game.seconds / share.over, 100 * share.server.seconds / share.over,
      static_cast<double>(share.game.wakeups + share.server.wakeups) / share.over);
}

// One run of the real game on `server`: the title, the menu, a question's
// countdown and the box after it, then Q. Each state is measured when
// `every_state` holds, else only the countdown; a row for each but the
// countdown, whose row holds it against a client too (againstClient).
Countdown playStates(const zarn::bench::SoundServer& server, const std::string& folder,
                     bool every_state, double window, const std::string& naive,
                     zarn::bench::Report& report) {
  const std::string who = std::string("terminal_idle (") + server.name() + "): ";
  const std::string on = every_state ? "" : std::string(", on ") + server.name();
  zarn::bench::GameCopy game_folder(folder);
  if (!game_folder.ok()) {
    report.failed(who + "no game in " + folder);
    return {};
  }
  PtyChild game(zarn::bench::gameBody(game_folder.path(), &server));
  if (!game.ok()) {
    report.failed(who + "forkpty failed");
    return {};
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
  Countdown countdown;
  for (const State& s : states) {
    const bool is_countdown = std::string(s.name) == "countdown";
    game.type(s.key);
    if (!zarn::bench::awaitText(game, s.shows, s.draw_time)) {
      report.failed(who + "the game never showed \"" + s.shows + "\"");
      return {};
    }
    std::string sink;
    game.readUntilQuiet(0.3, 3, &sink);  // the rest of its drawing and tones
    // Its stream: a client of PulseAudio; on PipeWire, whose own processes
    // are clients too, a playback stream.
    device_open = device_open || (every_state ? server.clients() > 0 : server.streams() > 0);
    if (!every_state && !is_countdown) {
      // Unmeasured, but as long as when measured: the countdown starts
      // after the same lead-in either way.
      if (countdown.percent < 0) game.readFor(std::min(window, s.longest), &sink);
      continue;
    }
    Share share = measureWindow(game, server.pids(), std::min(window, s.longest));
    const double pct = share.percent();
    if (is_countdown) {
      countdown = {pct, shareDetail(share, pct)};
      continue;
    }
    report.row(std::string("idle CPU, ") + s.name + ", game + sound server" + on,
               shareDetail(share, pct), "< 0.2 %", naive, pct < 0.2);
  }
  game.type("q");  // Q at the box ends the program
  struct rusage usage = {};
  int status = game.wait(&usage);
  if (status != 0) report.failed(who + "the game ended with status " + std::to_string(status));
  std::printf("sound device open on %s during the run: %s\n", server.name(),
              device_open ? "yes" : "NO (the game ran silent)");
  if (!device_open) {
    report.failed(who + "the game never opened its sound device");
    return {};
  }
  return countdown;
}

// The countdown's window with a minimal client in the game's place, on the
// same server, once its sink has wound down (PulseAudio's suspend-on-idle
// and PipeWire's session manager both wait 5 s), and the countdown's row:
// under 0.2 %, or within 1.2 x the client. A tick a second through a sound
// server keeps its sink awake, so no client that plays it stays under
// 0.2 % (the minimal one alone takes about 0.4 %): the client is the budget
// a run can meet.
void againstClient(const zarn::bench::SoundServer& server, const Countdown& countdown,
                   double window, bool name_server, zarn::bench::Report& report) {
  const std::string who = std::string("terminal_idle (") + server.name() + "): ";
  const std::string what = std::string("idle CPU, countdown, game + sound server") +
                           (name_server ? std::string(", on ") + server.name() : std::string());
#ifdef ZARN_BENCH_PA_SIMPLE
  std::this_thread::sleep_for(std::chrono::seconds(6));
  const std::string address = server.address();
  PtyChild client([address] { return paSimpleTicks(address); });
  std::string sink;
  client.readFor(1.5, &sink);  // the same lead-in as the game's question
  const bool playing = server.streams() > 0;
  const Share baseline = measureWindow(client, server.pids(), std::min(window, 12.0));
  kill(client.pid(), SIGTERM);
  struct rusage client_usage = {};
  const int status = client.wait(&client_usage);
  if (!playing || status != 128 + SIGTERM) {
    report.failed(who + "the pa_simple baseline did not play (exit status " +
                  std::to_string(status) + ")");
    return;
  }
  if (countdown.percent < 0 || baseline.game.seconds <= 0) {
    report.failed(who + "no countdown to hold against the pa_simple baseline");
    return;
  }
  const double base = baseline.percent();
  report.row(
      what, countdown.detail + zarn::bench::format(", %.2f x the client", countdown.percent / base),
      "< 0.2 %, or within 1.2 x a minimal pa_simple client (a tick a second)",
      zarn::bench::format(
          "client + server %.3f %% (server %.3f %%; %.1f wakeups/s)", base,
          100 * baseline.server.seconds / baseline.over,
          static_cast<double>(baseline.game.wakeups + baseline.server.wakeups) / baseline.over),
      countdown.percent < 0.2 || countdown.percent <= 1.2 * base);
#else
  (void)window;
  report.row(what, countdown.detail, "< 0.2 %", "(no pa_simple client to hold it against)",
             countdown.percent >= 0 && countdown.percent < 0.2);
  report.failed(who + "built without libpulse-simple, so no baseline for the countdown");
#endif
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

  // PulseAudio: every waiting state, then the countdown's baseline.
  {
    zarn::bench::SoundServer pulse;
    if (!pulse.ok()) {
      report.failed("terminal_idle (PulseAudio): no sound server: " + pulse.why());
    } else {
      const Countdown countdown = playStates(pulse, folder, true, window, naive, report);
      if (countdown.percent >= 0) againstClient(pulse, countdown, window, false, report);
    }
  }

  // PipeWire's pulse service: the countdown and its baseline, the same way.
  {
    zarn::bench::SoundServer pipewire(zarn::bench::SoundServer::Kind::PipeWire);
    if (!pipewire.ok()) {
      report.failed("terminal_idle (PipeWire): no sound server: " + pipewire.why());
    } else {
      std::this_thread::sleep_for(std::chrono::seconds(6));  // past its start-up's sound
      const Countdown countdown = playStates(pipewire, folder, false, window, naive, report);
      if (countdown.percent >= 0) againstClient(pipewire, countdown, window, true, report);
    }
  }
  return report.exitStatus();
}
