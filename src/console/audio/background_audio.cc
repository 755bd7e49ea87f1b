// Opening the audio device off the game's thread, holding the tones that
// come before it is ready.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "console/audio/audio.h"
#include "console/audio/synth.h"
#include "console/audio/tone_feed.h"

namespace zarn {

namespace {

// The hand-over lead while the device is still opening: as much as any
// device needs, so that the tone after a held one is already there when
// the device turns out to need it early.
constexpr double kOpeningLead = 0.045;

class BackgroundAudio : public Audio {
 public:
  BackgroundAudio()
      : opener_([this] {
          // This thread and whatever the sound libraries start from it
          // leave every signal to the game's thread.
          sigset_t all;
          sigfillset(&all);
          pthread_sigmask(SIG_BLOCK, &all, nullptr);
          std::unique_ptr<Audio> device = Audio::open();
          std::lock_guard<std::mutex> lock(mutex_);
          playHeld(*device);
          device_ = std::move(device);
          ready_.store(true, std::memory_order_release);
        }) {}

  ~BackgroundAudio() override {
    if (opener_.joinable()) opener_.join();
  }

  void play(const Tone& tone) override {
    if (!ready_.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!ready_.load(std::memory_order_relaxed)) {
        hold(tone);
        return;
      }
    }
    device_->play(tone);
  }

  double lead() const override {
    return ready_.load(std::memory_order_acquire) ? device_->lead() : kOpeningLead;
  }

  void drain() override {
    if (opener_.joinable()) opener_.join();
    device_->drain();
  }

 private:
  // Under the lock. The console hands a tone over once the one before has
  // (nearly) ended, so only the last few are ever still sounding; the
  // bound only guards against a caller that never waits.
  void hold(const Tone& tone) {
    if (std::isfinite(tone.start)) {
      offset_ = std::max(offset_, steadySeconds() - tone.start);
    }
    if (held_.size() == Synth::kCapacity) held_.pop_front();
    held_.push_back(tone);
  }

  // Under the lock: what is left of each held tone, from now on. The
  // console's now is the steady clock less the largest gap seen between
  // the two (see ToneFeed::place).
  void playHeld(Audio& device) {
    const double now = steadySeconds() - offset_;
    for (const Tone& tone : held_) {
      const double end = tone.start + tone.duration;
      if (!(end > now)) continue;  // over already, or not a time at all
      const double start = std::max(tone.start, now);
      device.play({tone.hz, start, end - start});
    }
    held_.clear();
  }

  std::unique_ptr<Audio> device_;  // set once by the opener, before ready_
  std::atomic<bool> ready_{false};
  std::mutex mutex_;
  std::deque<Tone> held_;                                     // before ready_, under the lock
  double offset_ = -std::numeric_limits<double>::infinity();  // steady minus console clock
  std::thread opener_;  // last: it starts at once and uses the others
};

}  // namespace

std::unique_ptr<Audio> Audio::openInBackground() { return std::make_unique<BackgroundAudio>(); }

}  // namespace zarn
