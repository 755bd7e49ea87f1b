// What every sound device shares: the console's tones turned into frames
// for a stream that the device fills a chunk at a time.
//
// Two clocks meet here. The console gives each tone on its monotonic clock;
// the device takes frames on its own. Each fill says at which steady time
// the frame after its chunk will be heard (the device's own queue ahead of
// it counted in), which ties frame numbers to steady time. A tone after a
// silence is placed by that tie, `lag` after its due time: a constant lag,
// longer than the device's queue, so the sound follows its screen change by
// the same amount whether the device was stopped, running or late. A tone
// that follows the previous one is placed straight after it in frames
// instead, so runs of tones stay exact whatever the two clocks do.
//
// One game thread calls place(); one device thread calls fill(). Devices
// that stop while silent call restart() (with the device stopped, under
// their own lock) before the first tone after a stop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "console/audio/synth.h"
#include "console/platform.h"

namespace zarn {

// Steady seconds (any fixed origin), the clock both sides of a feed use.
double steadySeconds();

// Gives the calling thread (a device's feeding thread) a modest real-time
// priority where the system grants one without asking: a RLIMIT_RTPRIO
// above zero, or the privilege to set it. Elsewhere, and in children it
// forks, the thread keeps its ordinary scheduling; nothing depends on it.
// With ThreadsToo, threads it starts from then on (a sound library's
// own) share the priority, until it is asked for again without.
enum class RealTimeFor { ThisThread, ThreadsToo };
void preferRealTime(RealTimeFor whom = RealTimeFor::ThisThread);

class ToneFeed {
 public:
  // `lag`: seconds from a tone's due time to where it is placed.
  explicit ToneFeed(double rate, double lag = 0);

  double rate() const { return rate_; }
  double lag() const { return lag_; }

  // Game thread: schedules `tone` (console clock). Returns false when the
  // tone could not be queued (the ring is full, the caller far ahead).
  bool place(const Tone& tone);
  // The same for a tone handed over at steady time `now` and held since.
  bool place(const Tone& tone, double now);

  // Device thread: writes the next `frames` frames to `out`; the frame after
  // them will be heard at steady time `heard_at`.
  void fill(float* out, std::size_t frames, double heard_at);

  // With the device stopped (nothing queued in it): the next frame will be
  // heard at steady time `heard_at`, as soon as the device starts.
  void restart(double heard_at);

  // True once everything placed has been rendered and `frames` more of
  // silence after it: the device may stop once that silence has played.
  bool quietFor(double frames) const;

  // Frames from what is rendered that no tone placed later can change: up
  // to where the last placed tone would begin to fade out if nothing
  // followed it (0 when there is none).
  double settledAhead() const;

  // Frames rendered so far.
  std::int64_t rendered() const { return rendered_.load(std::memory_order_acquire); }

  // Waits until quietFor(extra), or until the device stops taking frames.
  void drain(double extra) const;

 private:
  void publish(std::int64_t horizon, double now);

  const double rate_;
  const double lag_;
  Synth synth_;
  ToneTimeline timeline_;  // game thread only

  std::atomic<double> anchor_{0};          // the frame at steady time 0
  std::atomic<std::int64_t> horizon_{0};   // first frame not yet rendered
  std::atomic<std::int64_t> rendered_{0};  // frames rendered so far
  // The frame where the last placed sound has faded out.
  std::atomic<double> sound_end_{-std::numeric_limits<double>::infinity()};

  double offset_ = -std::numeric_limits<double>::infinity();  // steady minus console clock
};

}  // namespace zarn
