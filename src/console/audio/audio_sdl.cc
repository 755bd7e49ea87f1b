// The speaker through SDL2's audio subsystem (and nothing else of SDL), for
// systems without the other backends. SDL's device pulls a buffer every
// 10 ms even while silent, so on Linux the server or ALSA is preferred.
#include "console/audio/audio_sdl.h"

#include <SDL.h>

#include <cstring>
#include <memory>

#include "console/audio/audio.h"
#include "console/audio/tone_feed.h"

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

void dropLog(void*, int, SDL_LogPriority, const char*) {}

class SdlSound : public Audio {
 public:
  ~SdlSound() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    initialised_ = true;
    // SDL's dummy driver plays nothing, and closing its device frees memory
    // it never allocated (SDL 2.26 aborts): silence without it.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver != nullptr && std::strcmp(driver, "dummy") == 0) return false;

    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = &SdlSound::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0 || have.freq <= 0 || have.samples == 0) return false;

    buffer_frames_ = have.samples;
    // A tone after a silence goes a buffer (and the slack) after its due
    // time: never into the buffer the callback may be rendering while the
    // tone is placed, which would cut its start off.
    const double lag = static_cast<double>(buffer_frames_) / have.freq + kSlackSeconds;
    feed_ = std::make_unique<ToneFeed>(have.freq, lag);
    feed_->restart(steadySeconds());
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void play(const Tone& tone) override {
    // Only a caller far ahead of the sound fills the ring; its tone is
    // dropped rather than the game held up.
    feed_->place(tone);
  }

  // A tone must be queued before the callback that renders the previous
  // tone's closing ramp. Some sound servers pull two buffers at a time, so
  // two buffers, the ramp, and some slack for lateness.
  double lead() const override {
    const double rate = feed_->rate();
    return (kLeadBuffers * buffer_frames_ + Synth::kRampSeconds * rate) / rate + kSlackSeconds;
  }

  void drain() override { feed_->drain(kDrainBuffers * buffer_frames_); }

 private:
  static void SDLCALL fill(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlSound*>(user);
    const int frames = bytes / static_cast<int>(sizeof(float));
    self->feed_->fill(reinterpret_cast<float*>(stream), static_cast<std::size_t>(frames),
                      steadySeconds());
  }

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  int buffer_frames_ = kBufferFrames;
  std::unique_ptr<ToneFeed> feed_;
};

}  // namespace

std::unique_ptr<Audio> openSdlSound() {
  // SDL must leave Ctrl-C and friends to the terminal platform, and print
  // nothing of its own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zarnovelle");
  SDL_LogSetOutputFunction(&dropLog, nullptr);
  auto sound = std::make_unique<SdlSound>();
  const bool opened = sound->openDevice();
  // SDL keeps per-thread state (its error text) that it frees only for its
  // own threads; this may be a thread of ours that is about to end.
  SDL_TLSCleanup();
  if (!opened) return nullptr;
  return sound;
}

}  // namespace zarn
