// From exec to the title image on the terminal, and the game's peak memory:
// the real program started on a terminal of its own, once playing to a
// sound server of the benchmark's own (its device open) and once with no
// sound anywhere. Each run goes to the menu and quits. Goals: title under
// 15 ms; peak resident memory under 5 MiB without sound, and with it within
// 1.25 x the minimal sound client below (under 8 MiB where there is none).
// Figures in kB, so that no rounding hides a miss. Beside
// them, a curses program that prints one line and waits for a key, and
// beside the peak with sound the same program as a minimal sound client:
// before its line it opens a pa_simple playback stream to the same server
// and plays one short tick through it, and it closes the stream after the
// key. Its peak less the curses program's is what libpulse and the
// libraries it pulls in cost any client.
//
// Usage: game_startup [game folder] [runs]   (build/game and 10 by default)
#include <curses.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef ZARN_BENCH_PA_SIMPLE
#include <dlfcn.h>
#include <pulse/simple.h>
#endif

#include <algorithm>
#include <cmath>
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

#ifdef ZARN_BENCH_PA_SIMPLE
// The curses hello as a sound client: a pa_simple stream to the server that
// PULSE_SERVER names, with the server's default buffering, one tick (10 ms
// of 1000 Hz, the game's sample format) played and drained before the line
// is shown; the stream closed after the key. libpulse-simple is loaded
// here, in the client's forked process, with dlopen as the game loads
// libpulse, so that it is mapped in no other run of this program. Exits
// with 4 when the library or the stream is not to be had.
int paSimpleHello() {
  void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return 4;
  auto new_stream = reinterpret_cast<decltype(&pa_simple_new)>(dlsym(library, "pa_simple_new"));
  auto write_stream =
      reinterpret_cast<decltype(&pa_simple_write)>(dlsym(library, "pa_simple_write"));
  auto drain_stream =
      reinterpret_cast<decltype(&pa_simple_drain)>(dlsym(library, "pa_simple_drain"));
  auto free_stream = reinterpret_cast<decltype(&pa_simple_free)>(dlsym(library, "pa_simple_free"));
  if (new_stream == nullptr || write_stream == nullptr || drain_stream == nullptr ||
      free_stream == nullptr) {
    return 4;
  }
  const pa_sample_spec sample = {PA_SAMPLE_FLOAT32NE, 48000, 1};
  int error = 0;
  pa_simple* stream = new_stream(nullptr, "hello", PA_STREAM_PLAYBACK, nullptr, "tick", &sample,
                                 nullptr, nullptr, &error);
  if (stream == nullptr) return 4;
  std::vector<float> tick(480);
  for (std::size_t i = 0; i < tick.size(); ++i) {
    tick[i] = 0.2f * static_cast<float>(std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 48000));
  }
  if (write_stream(stream, tick.data(), tick.size() * sizeof(float), &error) < 0 ||
      drain_stream(stream, &error) < 0) {
    free_stream(stream);
    return 4;
  }
  const int status = curses_hello();
  free_stream(stream);
  return status;
}
#endif

// A kB count as the format takes it.
double kb(long count) { return static_cast<double>(count); }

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
#ifdef ZARN_BENCH_PA_SIMPLE
  bool client_open = false;
  const std::string address = server.address();
  const std::string runtime = server.runtimeDir();
  Runs client = measure(
      [&address, &runtime] {
        setenv("PULSE_SERVER", address.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        return paSimpleHello();
      },
      "Hello from curses", runs,
      [&](PtyChild& child) {
        client_open = client_open || server.clients() > 0;
        child.type("x");
      });
  if (!client.ok || !client_open) {
    report.failed("game_startup: the pa_simple client did not play to the sound server");
    return report.exitStatus();
  }
  const std::string sound_baseline =
      zarn::bench::format("curses hello: %.0f kB; curses hello + pa_simple tick: %.0f kB",
                          kb(naive.peak_kb), kb(client.peak_kb));
  // What libpulse and its libraries cost any client, with a margin.
  const long sound_budget_kb = client.peak_kb * 5 / 4;
  const std::string sound_budget = zarn::bench::format(
      "within 1.25 x curses hello + pa_simple tick (%.0f kB)", kb(sound_budget_kb));
#else
  const std::string sound_baseline = zarn::bench::format(
      "curses hello: %.0f kB (no pa_simple client: libpulse-simple's headers missing)",
      kb(naive.peak_kb));
  const long sound_budget_kb = 8192;
  const std::string sound_budget = "< 8192 kB";
#endif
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
  // In kB, so that no rounding hides a miss.
  const std::string hello = zarn::bench::format("curses hello: %.0f kB", kb(naive.peak_kb));
  report.row("peak resident memory, sound device open",
             zarn::bench::format("%.0f kB", kb(sound.peak_kb)), sound_budget, sound_baseline,
             sound.peak_kb <= sound_budget_kb);
  report.row("peak resident memory, no sound", zarn::bench::format("%.0f kB", kb(silent.peak_kb)),
             "< 5120 kB (5 MiB)", hello, silent.peak_kb < 5120);
  return report.exitStatus();
}
