// Opening the audio device off the game's thread, holding the tones that
// come before it is ready. The opener may never come back (a sound
// library reading a configuration file that is a FIFO, or one on a dead
// network mount), so nothing waits for it without a deadline: the state it
// fills is shared with it and outlives this object if it must.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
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

// How long draining waits for a device still opening, so that tones held
// just before the end are heard: far more than any device takes to open,
// and little enough that quitting never seems to hang.
constexpr auto kOpeningWait = std::chrono::milliseconds(500);

// What the opener and the game's thread share.
struct Opening {
  std::mutex mutex;
  std::condition_variable opened;
  std::unique_ptr<Audio> device;  // set once by the opener, before ready
  std::atomic<bool> ready{false};
  std::deque<Tone> held;                                     // before ready, under the lock
  double offset = -std::numeric_limits<double>::infinity();  // steady minus console clock

  // Under the lock. The console hands a tone over once the one before has
  // (nearly) ended, so only the last few are ever still sounding; the
  // bound only guards against a caller that never waits.
  void hold(const Tone& tone) {
    if (std::isfinite(tone.start)) offset = std::max(offset, steadySeconds() - tone.start);
    if (held.size() == Synth::kCapacity) held.pop_front();
    held.push_back(tone);
  }

  // Under the lock: what is left of each held tone, from now on. The
  // console's now is the steady clock less the largest gap seen between
  // the two (see ToneFeed::place).
  void playHeld(Audio& to) {
    const double now = steadySeconds() - offset;
    for (const Tone& tone : held) {
      const double end = tone.start + tone.duration;
      if (!(end > now)) continue;  // over already, or not a time at all
      const double start = std::max(tone.start, now);
      to.play({tone.hz, start, end - start});
    }
    held.clear();
  }
};

class BackgroundAudio : public Audio {
 public:
  explicit BackgroundAudio(std::function<std::unique_ptr<Audio>()> open)
      : opening_(std::make_shared<Opening>()) {
    std::thread([opening = opening_, open = std::move(open)] {
      // This thread and whatever the sound libraries start from it
      // leave every signal to the game's thread.
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      std::unique_ptr<Audio> device = open();
      {
        std::lock_guard<std::mutex> lock(opening->mutex);
        opening->playHeld(*device);
        opening->device = std::move(device);
        opening->ready.store(true, std::memory_order_release);
      }
      opening->opened.notify_all();
    }).detach();
  }

  // An open device is closed here, on the game's thread. One still opening
  // is left to its thread, which closes it if it ever opens; the process
  // does not wait for it.
  ~BackgroundAudio() override {
    std::unique_ptr<Audio> device;
    std::lock_guard<std::mutex> lock(opening_->mutex);
    if (opening_->ready.load(std::memory_order_relaxed)) device = std::move(opening_->device);
  }

  void play(const Tone& tone) override {
    Opening& o = *opening_;
    if (!o.ready.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> lock(o.mutex);
      if (!o.ready.load(std::memory_order_relaxed)) {
        o.hold(tone);
        return;
      }
    }
    o.device->play(tone);
  }

  double lead() const override {
    return opening_->ready.load(std::memory_order_acquire) ? opening_->device->lead()
                                                           : kOpeningLead;
  }

  // A device that has not opened within kOpeningWait will not be heard:
  // draining gives up on it rather than hold the end of the program.
  void drain() override {
    Opening& o = *opening_;
    {
      std::unique_lock<std::mutex> lock(o.mutex);
      if (!o.opened.wait_for(lock, kOpeningWait,
                             [&o] { return o.ready.load(std::memory_order_relaxed); })) {
        return;
      }
    }
    o.device->drain();
  }

 private:
  std::shared_ptr<Opening> opening_;
};

}  // namespace

std::unique_ptr<Audio> Audio::openInBackground() {
  return openInBackground(&Audio::openKeepingStderr);
}

std::unique_ptr<Audio> Audio::openInBackground(std::function<std::unique_ptr<Audio>()> open) {
  return std::make_unique<BackgroundAudio>(std::move(open));
}

}  // namespace zarn
