// The speaker's sound as samples: a square wave at the PC timer's own
// frequencies, softened a little, with one phase carried across back-to-back
// tones and short ramps where a run of sound begins and ends.
//
// Time here is counted in frames of the output (fractional), so tone lengths
// are never rounded and a run of short tones keeps its exact total length.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/platform.h"

namespace zarn {

// The PC timer's input clock; a tone is this divided by a whole divisor.
inline constexpr double kTimerHz = 1193182.0;

// The frequency the PC's timer really made for `hz`: kTimerHz over the
// nearest whole divisor (1 to 65536). 0 for hz <= 0 or not a number (a rest).
double speakerHz(double hz);

// One tone on the frame timeline: [start, end) in fractional frames, at the
// speaker frequency `hz` (> 0). A segment whose start equals the previous
// segment's end continues that sound without a break.
struct Segment {
  double hz = 0;
  double start = 0;
  double end = 0;
};

// Renders segments into samples. One producer thread may push() while one
// consumer thread render()s (a lock-free ring between them); with a single
// thread it is a plain function of its input. The output depends only on the
// segments, never on how rendering is split into buffers.
class Synth {
 public:
  static constexpr std::size_t kCapacity = 1024;  // segments queued at once
  static constexpr double kAmplitude = 0.2;       // peak, full scale being 1
  static constexpr double kRampSeconds = 0.002;   // fade in and out of a run
  static constexpr double kSoftenHz = 6000;       // corner of the edge softening

  explicit Synth(double rate);

  // Producer. Segments come in order, none starting before the previous one
  // ends. False (and nothing queued) when the ring is full.
  bool push(const Segment& segment);

  // Consumer. Writes frames [position(), position() + frames) and advances.
  void render(float* out, std::size_t frames);
  std::int64_t position() const { return position_; }
  double rate() const { return rate_; }

 private:
  // Consumer-side view of the ring.
  std::size_t queued() const;
  const Segment& peek(std::size_t i) const;
  void pop();
  double runEnd(double until);  // end of the unbroken run ahead, looked at up to `until`

  double rate_;
  double ramp_frames_;
  double soften_;  // one-pole coefficient

  std::array<Segment, kCapacity> ring_{};
  std::atomic<std::size_t> head_{0};  // written by the producer
  std::atomic<std::size_t> tail_{0};  // written by the consumer

  std::int64_t position_ = 0;
  double phase_ = 0;          // in cycles, [0, 1)
  double envelope_ = 0;       // 0..1
  double filtered_ = 0;       // softened output before scaling
  double last_end_ = -1;      // end of the last segment finished, for continuity
  double run_end_ = 0;        // cached end of the unbroken run ahead
  std::size_t run_seen_ = 0;  // segments of the ring that run_end_ covers
};

// Turns tones on the console's clock (seconds) into segments on the frame
// timeline. A tone that starts where the previous one ended follows it
// exactly, to the fraction of a frame; any other tone is put where the clock
// places it. Nothing lands before `earliest`, the first frame not yet
// rendered: a tone handed over late starts as soon as it can.
class ToneTimeline {
 public:
  explicit ToneTimeline(double rate) : rate_(rate) {}

  // `at`: the frame where tone.start falls by the clock. Returns false for a
  // rest (hz <= 0) or an empty tone: it only takes its time.
  bool place(const Tone& tone, double at, double earliest, Segment* out);

  // The frame where the last placed tone ends.
  double end() const { return end_frame_; }

 private:
  double rate_;
  double end_time_ = -1e300;  // console clock
  double end_frame_ = 0;
};

// The whole sound of `tones` (console clock, seconds from 0) at `rate`
// frames a second, to a little past the last tone's end. For tests and
// benchmarks; the device renders the same way, buffer by buffer.
std::vector<float> synthesize(const std::vector<Tone>& tones, double rate);

}  // namespace zarn
