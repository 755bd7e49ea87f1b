// What every sound device shares: the console's tones turned into frames
// for a stream that the device fills a chunk at a time.
//
// Two clocks meet here. The console gives each tone on its monotonic clock;
// the device takes frames on its own. Each fill notes the steady time at
// which the device asked for its chunk, and the device keeps about the same
// amount queued after every fill, so that moment ties frame numbers to
// steady time: a tone due then lands straight after the chunk. A tone that
// follows the previous one is placed straight after it in frames instead,
// so runs of tones stay exact whatever the two clocks do; only a tone after
// a silence is placed by the clock.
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

class ToneFeed {
 public:
  explicit ToneFeed(double rate);

  double rate() const { return rate_; }

  // Game thread: schedules `tone` (console clock). Returns false when the
  // tone could not be queued (the ring is full, the caller far ahead).
  bool place(const Tone& tone);

  // Device thread: the device asks for `frames` frames at steady time
  // `now`; writes them to `out`.
  void fill(float* out, std::size_t frames, double now);

  // With the device stopped (nothing queued in it): the next frame plays as
  // soon as the device starts, which is `now`.
  void restart(double now);

  // True once everything placed has been rendered and `frames` more of
  // silence after it: the device may stop once that silence has played.
  bool quietFor(double frames) const;

  // Frames rendered so far.
  std::int64_t rendered() const { return rendered_.load(std::memory_order_acquire); }

  // Waits until quietFor(extra), or until the device stops taking frames.
  void drain(double extra) const;

 private:
  void publish(std::int64_t horizon, double now);

  const double rate_;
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
