#include "console/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarn {
namespace {

// Segments closer than this (in frames) count as one unbroken sound.
constexpr double kJoinFrames = 1e-6;
// Tones closer than this (in seconds) follow one another on the console clock.
constexpr double kJoinSeconds = 1e-9;

// The integral of the square wave (+1 for the first half cycle, -1 for the
// second) from phase 0 to `phase`, in cycles. Periodic, so the area between
// any two phases is a difference of two values: an exact box filter over
// each frame, whatever the frequency and wherever the edges fall.
double squareArea(double phase) {
  double p = phase - std::floor(phase);
  return p < 0.5 ? p : 1 - p;
}

}  // namespace

double speakerHz(double hz) {
  if (!(hz > 0)) return 0;
  double divisor = std::clamp(std::round(kTimerHz / hz), 1.0, 65536.0);
  return kTimerHz / divisor;
}

Synth::Synth(double rate)
    : rate_(rate),
      ramp_frames_(std::max(1.0, kRampSeconds * rate)),
      soften_(1 - std::exp(-2 * std::numbers::pi * kSoftenHz / rate)) {}

bool Synth::push(const Segment& segment) {
  if (!(segment.hz > 0) || !std::isfinite(segment.hz) || !std::isfinite(segment.start) ||
      !std::isfinite(segment.end) || !(segment.end > segment.start)) {
    return true;  // nothing to hear
  }
  std::size_t head = head_.load(std::memory_order_relaxed);
  if (head - tail_.load(std::memory_order_acquire) == kCapacity) return false;
  ring_[head % kCapacity] = segment;
  head_.store(head + 1, std::memory_order_release);
  return true;
}

std::size_t Synth::queued() const {
  return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_relaxed);
}

const Segment& Synth::peek(std::size_t i) const {
  return ring_[(tail_.load(std::memory_order_relaxed) + i) % kCapacity];
}

void Synth::pop() {
  last_end_ = peek(0).end;
  tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  if (run_seen_ > 0) --run_seen_;
}

double Synth::runEnd(double until) {
  std::size_t n = queued();
  if (run_seen_ == 0) {
    run_end_ = peek(0).end;
    run_seen_ = 1;
  }
  while (run_end_ < until && run_seen_ < n &&
         std::abs(peek(run_seen_).start - run_end_) <= kJoinFrames) {
    run_end_ = peek(run_seen_).end;
    ++run_seen_;
  }
  return run_end_;
}

void Synth::render(float* out, std::size_t frames) {
  if (queued() == 0 && envelope_ == 0 && filtered_ == 0) {  // silence, as most of the time
    std::fill(out, out + frames, 0.0f);
    position_ += static_cast<std::int64_t>(frames);
    return;
  }
  const double step = 1 / ramp_frames_;
  for (std::size_t k = 0; k < frames; ++k, ++position_) {
    const double t0 = static_cast<double>(position_);
    const double t1 = t0 + 1;

    // The envelope rises from the start of a run and falls to reach zero at
    // its end, at most one step a frame either way, so a tone that arrives
    // while a run is already fading brings it back without a jump.
    while (queued() > 0 && peek(0).end <= t0) pop();
    double target = 0;
    if (queued() > 0 && peek(0).start < t1) {
      const double center = t0 + 0.5;
      target = std::clamp((runEnd(center + ramp_frames_) - center) / ramp_frames_, 0.0, 1.0);
    }
    envelope_ = std::clamp(target, envelope_ - step, envelope_ + step);

    // The area of the square wave over this frame, tone by tone.
    double area = 0;
    double t = t0;
    while (t < t1 && queued() > 0) {
      const Segment& s = peek(0);
      if (s.start >= t1) break;
      if (t <= s.start && std::abs(s.start - last_end_) > kJoinFrames) {
        phase_ = 0;  // a new run starts on a fresh cycle
      }
      const double a = std::max(t, s.start);
      const double b = std::min(t1, s.end);
      const double cycles_per_frame = s.hz / rate_;
      const double next = phase_ + cycles_per_frame * (b - a);
      if (cycles_per_frame < 0.5) {  // above half the rate nothing is heard
        area += (squareArea(next) - squareArea(phase_)) / cycles_per_frame;
      }
      phase_ = next - std::floor(next);
      t = b;
      if (b < s.end) break;
      pop();
    }

    const double x = area * envelope_ * kAmplitude;
    filtered_ += soften_ * (x - filtered_);
    if (x == 0 && std::abs(filtered_) < 1e-6) filtered_ = 0;
    out[k] = static_cast<float>(filtered_);
  }
}

bool ToneTimeline::place(const Tone& tone, double at, double earliest, Segment* out) {
  const double duration = std::isfinite(tone.duration) && tone.duration > 0 ? tone.duration : 0;
  const double start = std::isfinite(tone.start) ? tone.start : end_time_;
  double frame;
  if (start <= end_time_ + kJoinSeconds) {
    frame = end_frame_;  // straight on from the previous tone, to the fraction of a frame
  } else {
    frame = std::isfinite(at) ? std::max(at, end_frame_) : end_frame_;
  }
  frame = std::max(frame, earliest);
  end_time_ = start + duration;
  end_frame_ = frame + duration * rate_;

  const double hz = speakerHz(tone.hz);
  if (hz <= 0 || duration == 0) return false;
  *out = Segment{hz, frame, end_frame_};
  return true;
}

std::vector<float> synthesize(const std::vector<Tone>& tones, double rate) {
  constexpr std::size_t kChunk = 64;
  Synth synth(rate);
  ToneTimeline timeline(rate);
  std::vector<float> out;
  auto renderChunk = [&](std::size_t frames) {
    out.resize(out.size() + frames);
    synth.render(out.data() + out.size() - frames, frames);
  };
  for (const Tone& tone : tones) {
    Segment segment;
    if (!timeline.place(tone, tone.start * rate, 0, &segment)) continue;
    while (!synth.push(segment)) renderChunk(kChunk);
  }
  const auto total = static_cast<std::size_t>(std::ceil(timeline.end())) + kChunk;
  if (total > out.size()) renderChunk(total - out.size());
  return out;
}

}  // namespace zarn
