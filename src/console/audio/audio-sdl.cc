// The speaker through SDL2's audio subsystem (and nothing else of SDL).
//
// Two clocks meet here. The console gives each tone on its monotonic clock;
// the device pulls whole buffers of frames on its own. Every callback notes
// the steady time at which it was asked for its buffer, which ties frame
// numbers to steady time: a tone due at that moment lands in the buffer
// after the one being filled. A tone that follows the previous one is placed
// straight after it in frames instead, so runs of tones stay exact whatever
// the two clocks do; only a tone after a silence is placed by the clock.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <thread>

#include "console/audio/audio.h"
#include "console/audio/silent_audio.h"
#include "console/audio/synth.h"
#include "console/quiet_stderr.h"

namespace zarn {
namespace {

constexpr int kRate = 48000;
// 10 ms a buffer: small enough for tones to follow the screen closely, and a
// whole number of milliseconds, which drivers that sleep per buffer keep.
constexpr int kBufferFrames = 480;
// How many buffers ahead of a tone's end the next one is handed over.
constexpr int kLeadBuffers = 2;
// Time the game thread or the callback may run late; the lead allows for it.
constexpr double kSlackSeconds = 0.003;
// Frames past the last tone that drain() lets the device play: the softened
// tail, and what the sound server still holds.
constexpr int kDrainBuffers = 3;
// drain() gives up when the device stops pulling frames for this long.
constexpr double kStallSeconds = 0.5;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void dropLog(void*, int, SDL_LogPriority, const char*) {}

// The sound libraries below SDL print on stderr, which is the game's screen.
class QuietStderr {
 public:
  QuietStderr() : saved_(silenceStderr()) {}
  ~QuietStderr() { restoreStderr(saved_); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

class SdlAudio : public Audio {
 public:
  SdlAudio() : epoch_(steadySeconds()) {}

  ~SdlAudio() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool openDevice() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    initialised_ = true;

    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0 || have.freq <= 0 || have.samples == 0) return false;

    rate_ = have.freq;
    buffer_frames_ = have.samples;
    synth_ = std::make_unique<Synth>(rate_);
    timeline_ = std::make_unique<ToneTimeline>(rate_);
    publish(0, steadySeconds() - epoch_, buffer_frames_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void play(const Tone& tone) override {
    const double now = steadySeconds() - epoch_;
    // The console's clock stands still while the process is stopped, so it
    // falls behind the steady clock, never ahead; and a tone never starts
    // before the console's now. The largest gap seen is thus the best
    // estimate of how far the two clocks stand apart.
    if (std::isfinite(tone.start)) offset_ = std::max(offset_, now - tone.start);
    const double at = anchor_.load(std::memory_order_acquire) + (tone.start + offset_) * rate_;
    const double earliest = static_cast<double>(horizon_.load(std::memory_order_acquire));
    Segment segment;
    if (timeline_->place(tone, at, earliest, &segment)) {
      // Only a caller far ahead of the sound fills the ring; its tone is
      // dropped rather than the game held up.
      synth_->push(segment);
    }
  }

  // A tone must be queued before the callback that renders the previous
  // tone's closing ramp. Some sound servers pull two buffers at a time, so
  // two buffers, the ramp, and some slack for lateness.
  double lead() const override {
    return (kLeadBuffers * buffer_frames_ + Synth::kRampSeconds * rate_) / rate_ + kSlackSeconds;
  }

  void drain() override {
    const double target = timeline_->end() + kDrainBuffers * buffer_frames_;
    std::int64_t last = rendered_.load(std::memory_order_acquire);
    double last_progress = steadySeconds();
    for (;;) {
      const std::int64_t rendered = rendered_.load(std::memory_order_acquire);
      if (static_cast<double>(rendered) >= target) return;
      const double now = steadySeconds();
      if (rendered != last) {
        last = rendered;
        last_progress = now;
      } else if (now - last_progress > kStallSeconds) {
        return;
      }
      const double wait = std::clamp((target - static_cast<double>(rendered)) / rate_, 0.001, 0.05);
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }

 private:
  // Ties frame `first` + `frames` (the end of the buffer being filled) to
  // steady time `now`, and marks everything before it as taken.
  void publish(std::int64_t first, double now, int frames) {
    const std::int64_t horizon = first + frames;
    horizon_.store(horizon, std::memory_order_release);
    anchor_.store(static_cast<double>(horizon) - now * rate_, std::memory_order_release);
  }

  static void SDLCALL fill(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlAudio*>(user);
    const int frames = bytes / static_cast<int>(sizeof(float));
    const std::int64_t first = self->synth_->position();
    self->publish(first, steadySeconds() - self->epoch_, frames);
    self->synth_->render(reinterpret_cast<float*>(stream), static_cast<std::size_t>(frames));
    self->rendered_.store(first + frames, std::memory_order_release);
  }

  const double epoch_;  // steady seconds at creation, to keep the numbers small
  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  double rate_ = kRate;
  int buffer_frames_ = kBufferFrames;
  std::unique_ptr<Synth> synth_;
  std::unique_ptr<ToneTimeline> timeline_;  // game thread only

  // Written by the callback, read by the game thread.
  std::atomic<double> anchor_{0};          // the frame at steady time 0 (since epoch_)
  std::atomic<std::int64_t> horizon_{0};   // first frame no callback has taken yet
  std::atomic<std::int64_t> rendered_{0};  // frames rendered so far

  double offset_ = -std::numeric_limits<double>::infinity();  // steady minus console clock
};

}  // namespace

std::unique_ptr<Audio> Audio::open() {
  // SDL must leave Ctrl-C and friends to the terminal platform, and print
  // nothing of its own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zarnovelle");
  SDL_LogSetOutputFunction(&dropLog, nullptr);
  auto audio = std::make_unique<SdlAudio>();
  const bool opened = audio->openDevice();
  // SDL keeps per-thread state (its error text) that it frees only for its
  // own threads; this may be a thread of ours that is about to end.
  SDL_TLSCleanup();
  if (!opened) return makeSilentAudio();
  return audio;
}

}  // namespace zarn
