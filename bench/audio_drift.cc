// The real sound path, measured where it is heard: the game's own sound
// device (libpulse, and ALSA through its pulse plugin) plays into a sound
// server of the benchmark's own, a null sink recorded from its monitor, as
// the tests do. Each tone is handed over as the console hands it (at its
// screen change; back-to-back tones the device's lead early), once with the
// machine otherwise as it is and once with every core kept busy by spinning
// processes of the benchmark's own.
//
// - gaps: 20 board sweeps (381 tones of a tenth of a tick, then a long
//   one), each of which must be heard as one sound of its exact length.
//   Beside it, the naive way: the same sweeps, each tone handed over only
//   when it is due.
// - tone start after its screen change: the countdown's ten ticks, one a
//   second. Where a recorded frame was rendered comes from watching the
//   recording grow (a frame is never recorded before it is rendered, so the
//   earliest arrival over the run ties frames to the clock; the figure is
//   thus at most the real lag plus the recorder's own delay). Budget: at
//   most 40 ms, and within +-3 ms of its mean over the countdown.
//
// Exits 2 on a missed budget, 1 when it cannot measure (no server, no
// backend that reaches it, nothing recorded).
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "console/audio/audio.h"
#include "console/audio/synth.h"
#include "console/audio/tone_feed.h"
#include "testing/sound_server_test_support.h"
#include "testing/wave_analysis_test_support.h"

namespace {

using zarn::Audio;
using zarn::SoundSpan;
using zarn::steadySeconds;
using zarn::TestSoundServer;

constexpr double kRate = TestSoundServer::kRate;
constexpr double kTick = 1 / 18.2;
constexpr int kSweeps = 20;
constexpr int kNaiveSweeps = 5;  // enough to show the naive way's gaps
constexpr double kSweepSeconds = 43.1 * kTick;

void sleepUntil(double t) {
  for (double now; (now = steadySeconds()) < t;) {
    std::this_thread::sleep_for(std::chrono::duration<double>(t - now));
  }
}

// One process per core this program may run on, spinning until destroyed.
class BusyCores {
 public:
  BusyCores() {
    cpu_set_t cores;
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 2;
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~BusyCores() {
    for (pid_t pid : children_) kill(pid, SIGKILL);
    for (pid_t pid : children_) waitpid(pid, nullptr, 0);
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;
  int count() const { return static_cast<int>(children_.size()); }

 private:
  std::vector<pid_t> children_;
};

// Tones back to back as the console hands them on, from `at`: each once the
// previous one is within `lead` of its end.
void playRun(Audio& audio, const std::vector<std::pair<double, double>>& tones, double at,
             double lead) {
  double end = at;
  for (auto [hz, seconds] : tones) {
    sleepUntil(end - lead);
    const double start = std::max(steadySeconds(), end);
    audio.play({hz, start, seconds});
    end = start + seconds;
  }
}

std::vector<std::pair<double, double>> boardSweep() {
  std::vector<std::pair<double, double>> tones;
  for (int hz = 120; hz <= 500; ++hz) tones.push_back({hz, kTick / 10});
  tones.push_back({1000, 5 * kTick});
  return tones;
}

// Sweeps heard whole (one sound of the exact length) out of `sweeps`, each
// recorded on its own.
int wholeSweeps(TestSoundServer& server, Audio& audio, double lead, int sweeps) {
  int whole = 0;
  for (int i = 0; i < sweeps; ++i) {
    server.startRecording();
    playRun(audio, boardSweep(), steadySeconds(), lead);
    audio.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<float> samples = server.stopRecording();
    std::vector<SoundSpan> spans = zarn::soundSpans(samples, 1e-3f, 64);
    if (spans.size() == 1 && std::abs(static_cast<double>(spans[0].end - spans[0].begin) / kRate -
                                      kSweepSeconds) < 0.001) {
      ++whole;
    }
  }
  return whole;
}

struct Lags {
  std::vector<double> ms;  // tone start after its screen change, each tick
  bool ok = false;
};

// The countdown's ticks: ten of one tick, one a second.
Lags countdownLags(TestSoundServer& server, Audio& audio) {
  server.startRecording();
  // The earliest arrival of recorded frames against the clock.
  std::atomic<bool> watching{true};
  double origin = 1e300;  // steady time of frame 0 of the file, at the latest
  std::thread watcher([&] {
    while (watching.load()) {
      const double now = steadySeconds();
      const double frames = static_cast<double>(server.recordedFrames());
      origin = std::min(origin, now - frames / kRate);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  std::vector<double> due;
  const double first = steadySeconds() + 0.5;
  for (int k = 0; k < 10; ++k) {
    sleepUntil(first + k);
    const double at = steadySeconds();  // the screen change
    due.push_back(at);
    audio.play({1000, at, kTick});
  }
  audio.drain();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  watching = false;
  watcher.join();
  const std::size_t from = server.recordingStart();
  std::vector<float> samples = server.stopRecording();
  std::vector<SoundSpan> spans = zarn::soundSpans(samples, 1e-3f, 64);
  Lags lags;
  if (spans.size() != due.size()) return lags;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const double heard = origin + static_cast<double>(from + spans[k].begin) / kRate;
    lags.ms.push_back((heard - due[k]) * 1e3);
  }
  lags.ok = true;
  return lags;
}

std::string describe(const Lags& lags) {
  const auto [lo, hi] = std::minmax_element(lags.ms.begin(), lags.ms.end());
  double mean = 0;
  for (double v : lags.ms) mean += v / static_cast<double>(lags.ms.size());
  return zarn::bench::format("%.1f-%.1f ms (mean %.1f, spread +-%.1f)", *lo, *hi, mean,
                             (*hi - *lo) / 2);
}

bool withinBudget(const Lags& lags) {
  if (!lags.ok) return false;
  const auto [lo, hi] = std::minmax_element(lags.ms.begin(), lags.ms.end());
  return *hi <= 40 && *hi - *lo <= 6;
}

}  // namespace

int main() {
  zarn::bench::Report report;
  std::string why;
  TestSoundServer::Options options;
  std::unique_ptr<TestSoundServer> server = TestSoundServer::start(options, &why);
  if (!server) {
    report.failed("audio_drift: no sound server: " + why);
    return report.exitStatus();
  }
  setenv("PULSE_SERVER", server->address().c_str(), 1);
  setenv("ZARN_ALSA_DEVICE", "pulse", 1);
  cpu_set_t cores;
  const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;

  for (const char* backend : {"pulse", "alsa"}) {
    setenv("ZARN_AUDIO", backend, 1);
    std::unique_ptr<Audio> audio = Audio::open();
    const double lead = audio->lead();
    if (lead <= 0) {
      report.failed(std::string("audio_drift: the ") + backend +
                    " device did not open (built without it, or no ALSA pulse plugin?)");
      continue;
    }
    for (bool busy : {false, true}) {
      std::unique_ptr<BusyCores> load;
      if (busy) load = std::make_unique<BusyCores>();
      const std::string when =
          busy ? zarn::bench::format("every core busy (%.0f spinning)", count) : "as it is";
      const int whole = wholeSweeps(*server, *audio, lead, kSweeps);
      const int naive = wholeSweeps(*server, *audio, 0, kNaiveSweeps);
      report.row(
          std::string("tones (") + backend + "), board sweeps heard whole, " + when,
          zarn::bench::format("%.0f of %.0f", whole, kSweeps), "20 of 20",
          zarn::bench::format("each tone handed over when due: %.0f of %.0f", naive, kNaiveSweeps),
          whole == kSweeps);
      const Lags lags = countdownLags(*server, *audio);
      if (!lags.ok) {
        report.failed(std::string("audio_drift: the countdown's ten ticks were not heard apart (") +
                      backend + ", " + when + ")");
        continue;
      }
      report.row(
          std::string("tones (") + backend + "), tick start after its screen change, " + when,
          describe(lags), "<= 40 ms, spread within +-3 ms", "—", withinBudget(lags));
    }
  }
  return report.exitStatus();
}
