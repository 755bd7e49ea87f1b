// Opening the audio device off the game's thread.
#include <atomic>
#include <memory>
#include <thread>

#include "console/audio/audio.h"

namespace zarn {

namespace {

class BackgroundAudio : public Audio {
 public:
  BackgroundAudio()
      : opener_([this] {
          device_ = Audio::open();
          ready_.store(true, std::memory_order_release);
        }) {}

  ~BackgroundAudio() override {
    if (opener_.joinable()) opener_.join();
  }

  void play(const Tone& tone) override {
    if (ready_.load(std::memory_order_acquire)) device_->play(tone);
  }

  double lead() const override {
    return ready_.load(std::memory_order_acquire) ? device_->lead() : 0;
  }

  void drain() override {
    if (opener_.joinable()) opener_.join();
    device_->drain();
  }

 private:
  std::unique_ptr<Audio> device_;  // set once by the opener, before ready_
  std::atomic<bool> ready_{false};
  std::thread opener_;  // last: it starts at once and uses the others
};

}  // namespace

std::unique_ptr<Audio> Audio::openInBackground() { return std::make_unique<BackgroundAudio>(); }

}  // namespace zarn
