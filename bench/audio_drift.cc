// How far each tone's start drifts from its scheduled time, measured on the
// audio clock: the tones go through the real audio layer to SDL's disk
// driver, and the file it writes is compared with the schedule, zero
// crossing by zero crossing. Runs the miss sweep (168 tones of 0.1 tick back
// to back), the same without the hand-over lead for comparison, and a whole
// countdown (ten tones of 1 tick, one a second after 4 s).
//
// Two clocks, two measures:
// - in frames: where each tone starts in the file against where the first
//   one started plus the schedule's time at 48 kHz. Right for tones back to
//   back, which must join in frames whatever the device's pace.
// - against the device: where each tone starts against the frame the device
//   was pulling at its scheduled moment, seen by watching the file grow. The
//   disk driver sleeps between buffers and so runs slower than 48 kHz and
//   unevenly; this measure takes its pace out, which is right for tones
//   after a silence.
//
// Takes as long as the sounds do (about 20 s): the disk driver keeps time.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/audio/audio.h"
#include "console/audio/synth.h"
#include "console/audio/wave_analysis.h"

namespace {

using zarn::Tone;

constexpr double kRate = 48000;
constexpr double kTick = 1 / 18.2;
// What the audio layer asks of the device; the disk driver grants it.
constexpr std::size_t kBufferBytes = 480 * sizeof(float);

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepUntil(double t) {
  for (double now; (now = steadySeconds()) < t;) {
    std::this_thread::sleep_for(std::chrono::duration<double>(t - now));
  }
}

// One tone as the game asks for it: not before `at` (seconds after the
// start), then as the console hands tones on.
struct Request {
  double hz;
  double ticks;
  double at;
};

struct Recording {
  std::vector<Tone> scheduled;  // as handed to the audio layer
  std::vector<float> samples;   // what the device pulled
  // (steady seconds, frames the device had pulled by then), one point each
  // time the file grew. The file is written through a stdio buffer, so it
  // grows in blocks, each written out by the device buffer that overflows
  // it: the one after the last whole buffer inside the block.
  std::vector<std::pair<double, double>> device;
  bool whole_buffers = false;
};

Recording record(const std::vector<Request>& requests, bool use_lead) {
  char path[] = "/tmp/zarn_audio_drift_XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) {
    std::perror("mkstemp");
    std::exit(1);
  }
  ::close(fd);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", path, 1);

  Recording rec;
  std::unique_ptr<zarn::Audio> audio = zarn::Audio::open();
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    off_t last = 0;
    while (!done) {
      struct stat st {};
      if (::stat(path, &st) == 0 && st.st_size != last) {
        last = st.st_size;
        const auto bytes = static_cast<std::size_t>(st.st_size);
        const std::size_t buffers = bytes / kBufferBytes + 1;
        rec.device.emplace_back(steadySeconds(),
                                static_cast<double>(buffers * kBufferBytes / sizeof(float)));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
  });

  const double lead = use_lead ? audio->lead() : 0;
  const double origin = steadySeconds() + 0.2;  // let the device settle
  double end = 0;
  for (const Request& r : requests) {
    sleepUntil(std::max(origin + r.at, end - lead));  // the console's timed wait
    const double start = std::max(steadySeconds(), end);
    Tone tone{r.hz, start, r.ticks * kTick};
    audio->play(tone);
    rec.scheduled.push_back(tone);
    end = start + tone.duration;
  }
  audio->drain();
  done = true;
  watcher.join();
  audio.reset();
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");

  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  rec.whole_buffers = !bytes.empty() && bytes.size() % kBufferBytes == 0 && rec.device.size() > 1;
  rec.samples.resize(bytes.size() / sizeof(float));
  std::memcpy(rec.samples.data(), bytes.data(), rec.samples.size() * sizeof(float));
  ::unlink(path);
  return rec;
}

// The frame the device was pulling at steady time t.
double deviceFrame(const std::vector<std::pair<double, double>>& curve, double t) {
  auto it = std::lower_bound(curve.begin(), curve.end(), std::make_pair(t, -1e300));
  if (it == curve.begin() || it == curve.end()) return NAN;
  const auto [t1, f1] = *it;
  const auto [t0, f0] = *(it - 1);
  return f0 + (f1 - f0) * (t - t0) / (t1 - t0);
}

// The device's average pace, frames per second (a least-squares line).
double devicePace(const std::vector<std::pair<double, double>>& curve) {
  double mt = 0, mf = 0;
  for (auto [t, f] : curve) mt += t, mf += f;
  mt /= static_cast<double>(curve.size());
  mf /= static_cast<double>(curve.size());
  double num = 0, den = 0;
  for (auto [t, f] : curve) num += (t - mt) * (f - mf), den += (t - mt) * (t - mt);
  return num / den;
}

struct Result {
  std::size_t spans = 0;      // stretches of sound in the file
  std::size_t dips = 0;       // places where a stretch sagged below half height
  std::size_t not_found = 0;  // tones whose crossings could not be matched
  double first_span_ms = 0;
  std::vector<double> frames_ms;  // drift in frames, per tone
  std::vector<double> device_ms;  // drift against the device, per tone
};

// Compares the recording with the ideal rendering of its own schedule: the
// same tones at the same relative times.
Result measure(const Recording& rec) {
  Result result;
  const double t0 = rec.scheduled.front().start - 0.01;
  std::vector<Tone> relative = rec.scheduled;
  for (Tone& t : relative) t.start -= t0;
  const std::vector<float> ideal = zarn::synthesize(relative, kRate);

  const std::vector<zarn::SoundSpan> spans = zarn::soundSpans(rec.samples, 1e-3f, 64);
  const std::vector<zarn::SoundSpan> ideal_spans = zarn::soundSpans(ideal, 1e-3f, 64);
  result.spans = spans.size();
  if (spans.empty()) return result;
  result.first_span_ms = 1000.0 * static_cast<double>(spans[0].end - spans[0].begin) / kRate;

  const float half = 0.5f * static_cast<float>(zarn::Synth::kAmplitude);
  const auto ramp = static_cast<std::size_t>(zarn::Synth::kRampSeconds * kRate) + 4;
  for (const zarn::SoundSpan& s : spans) {
    std::size_t run = 0;
    for (std::size_t i = s.begin + ramp; i + ramp < s.end; ++i) {
      run = std::abs(rec.samples[i]) < half ? run + 1 : 0;
      if (run == 4) ++result.dips;
    }
  }
  if (spans.size() != ideal_spans.size()) return result;  // broken up: nothing to match

  // Each stretch of sound lined up with its ideal one by its onset, then
  // each crossing matched with the nearest one.
  const std::vector<double> got = zarn::zeroCrossings(rec.samples, 0, rec.samples.size());
  const std::vector<double> want = zarn::zeroCrossings(ideal, 0, ideal.size());
  double first_frame = NAN;
  double first_latency = NAN;
  for (std::size_t i = 0; i < relative.size(); ++i) {
    const Tone& t = relative[i];
    const double from = t.start * kRate;
    const double to = from + t.duration * kRate;
    std::size_t k = 0;
    while (k + 1 < ideal_spans.size() && static_cast<double>(ideal_spans[k].end) < from) ++k;
    const double shift =
        static_cast<double>(spans[k].begin) - static_cast<double>(ideal_spans[k].begin);
    double sum = 0;
    int n = 0;
    for (double w : want) {
      if (w < from || w >= to) continue;
      auto it = std::lower_bound(got.begin(), got.end(), w + shift);
      double best = 1e9;
      if (it != got.end()) best = *it - (w + shift);
      if (it != got.begin() && std::abs(*(it - 1) - (w + shift)) < std::abs(best)) {
        best = *(it - 1) - (w + shift);
      }
      if (std::abs(best) > 0.25 * kRate / zarn::speakerHz(t.hz)) continue;
      sum += best;
      ++n;
    }
    if (n == 0) {
      ++result.not_found;
      result.frames_ms.push_back(NAN);
      result.device_ms.push_back(NAN);
      continue;
    }
    const double frame = from + shift + sum / n;  // where the tone starts in the file
    const double latency = frame - deviceFrame(rec.device, rec.scheduled[i].start);
    if (std::isnan(first_frame)) {
      first_frame = frame - from;
      first_latency = latency;
    }
    result.frames_ms.push_back(1000.0 * (frame - from - first_frame) / kRate);
    result.device_ms.push_back(1000.0 * (latency - first_latency) / kRate);
  }
  return result;
}

double worst(const std::vector<double>& v) {
  double w = 0;
  for (double d : v) {
    if (!std::isnan(d)) w = std::max(w, std::abs(d));
  }
  return w;
}

void report(const char* name, const std::vector<Request>& requests, bool use_lead, bool per_tone) {
  Recording rec = record(requests, use_lead);
  Result r = measure(rec);
  const Tone& last = rec.scheduled.back();
  const double scheduled_ms = 1000.0 * (last.start + last.duration - rec.scheduled.front().start);
  std::printf("%s, %s lead:\n", name, use_lead ? "with the" : "without a");
  std::printf("  %zu tones, %zu stretches of sound, %zu dips, %zu tones not found\n",
              rec.scheduled.size(), r.spans, r.dips, r.not_found);
  std::printf("  scheduled %.3f ms from first start to last end; first stretch of sound %.3f ms\n",
              scheduled_ms, r.first_span_ms);
  if (r.spans == 0) {
    std::printf("  no sound reached the file: built without SDL2?\n");
    return;
  }
  if (r.frames_ms.empty()) {
    std::printf("  the sound broke into more stretches than scheduled: no drift figures\n");
    return;
  }
  std::printf("  drift in frames:       last tone %+8.4f ms, worst %8.4f ms\n", r.frames_ms.back(),
              worst(r.frames_ms));
  if (!rec.whole_buffers) {
    std::printf("  (the device did not pull 480-frame buffers: no device-clock figures)\n");
    return;
  }
  std::printf("  drift against device: last tone %+8.4f ms, worst %8.4f ms\n", r.device_ms.back(),
              worst(r.device_ms));
  std::printf("  the device pulled %.1f frames a second on average\n", devicePace(rec.device));
  if (!per_tone) return;
  for (std::size_t i = 0; i < r.frames_ms.size(); ++i) {
    std::printf("    tone %2zu at %6.3f s: in frames %+9.3f ms, against the device %+7.3f ms\n",
                i + 1, rec.scheduled[i].start - rec.scheduled.front().start, r.frames_ms[i],
                r.device_ms[i]);
  }
}

}  // namespace

int main() {
  std::vector<Request> sweep;
  for (int f = 1000; f >= 164; f -= 5) sweep.push_back({static_cast<double>(f), 0.1, 0});
  std::vector<Request> countdown;
  for (int k = 1; k <= 10; ++k) countdown.push_back({780.0 + 50 * (k - 1), 1, 3.0 + k});

  report("Miss sweep", sweep, true, false);
  report("Miss sweep", sweep, false, false);
  report("Countdown", countdown, true, true);
  return 0;
}
