#include "console/audio/tone_feed.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace zarn {
namespace {

// What the softening filter still lets out after a run's closing ramp.
constexpr double kTailSeconds = 0.001;
// The real-time priority asked for (of 1..99): above ordinary threads,
// below what sound servers and the kernel's own take.
constexpr int kRealTimePriority = 5;
// drain() gives up when the device takes no frames for this long.
constexpr double kStallSeconds = 0.5;

}  // namespace

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void preferRealTime(RealTimeFor whom) {
  int priority = kRealTimePriority;
  rlimit limit{};
  if (::getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur > 0) {
    priority = std::min<int>(priority, static_cast<int>(limit.rlim_cur));
  }
  const sched_param param{priority};
  // Refused without the limit or the privilege: then ordinary it stays. A
  // thread's reset-on-fork holds for the threads it starts as well.
  const int reset = whom == RealTimeFor::ThreadsToo ? 0 : SCHED_RESET_ON_FORK;
  ::pthread_setschedparam(::pthread_self(), SCHED_RR | reset, &param);
}

ToneFeed::ToneFeed(double rate, double lag)
    : rate_(rate), lag_(lag), synth_(rate), timeline_(rate) {}

bool ToneFeed::place(const Tone& tone) { return place(tone, steadySeconds()); }

bool ToneFeed::place(const Tone& tone, double now) {
  // The console's clock stands still while the process is stopped, so it
  // falls behind the steady clock, never ahead; and a tone never starts
  // before the console's now. The largest gap seen is thus the best
  // estimate of how far the two clocks stand apart.
  if (std::isfinite(tone.start)) offset_ = std::max(offset_, now - tone.start);
  const double at = anchor_.load(std::memory_order_acquire) + (tone.start + offset_ + lag_) * rate_;
  const double earliest = static_cast<double>(horizon_.load(std::memory_order_acquire));
  Segment segment;
  if (!timeline_.place(tone, at, earliest, &segment)) return true;
  if (!synth_.push(segment)) return false;
  sound_end_.store(segment.end + kTailSeconds * rate_, std::memory_order_release);
  return true;
}

void ToneFeed::publish(std::int64_t horizon, double now) {
  horizon_.store(horizon, std::memory_order_release);
  anchor_.store(static_cast<double>(horizon) - now * rate_, std::memory_order_release);
}

void ToneFeed::fill(float* out, std::size_t frames, double heard_at) {
  const std::int64_t first = synth_.position();
  const std::int64_t end = first + static_cast<std::int64_t>(frames);
  publish(end, heard_at);
  synth_.render(out, frames);
  rendered_.store(end, std::memory_order_release);
}

void ToneFeed::restart(double heard_at) {
  publish(horizon_.load(std::memory_order_acquire), heard_at);
}

bool ToneFeed::quietFor(double frames) const {
  return static_cast<double>(rendered()) >= sound_end_.load(std::memory_order_acquire) + frames;
}

double ToneFeed::settledAhead() const {
  const double fade =
      sound_end_.load(std::memory_order_acquire) - (kTailSeconds + Synth::kRampSeconds) * rate_;
  return std::max(0.0, std::floor(fade) - static_cast<double>(rendered()));
}

void ToneFeed::drain(double extra) const {
  std::int64_t last = rendered();
  double last_progress = steadySeconds();
  for (;;) {
    if (quietFor(extra)) return;
    const std::int64_t done = rendered();
    const double now = steadySeconds();
    if (done != last) {
      last = done;
      last_progress = now;
    } else if (now - last_progress > kStallSeconds) {
      return;
    }
    const double target = sound_end_.load(std::memory_order_acquire) + extra;
    const double wait = std::clamp((target - static_cast<double>(done)) / rate_, 0.001, 0.05);
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
}

}  // namespace zarn
