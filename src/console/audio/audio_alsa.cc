// The speaker straight through ALSA, for machines without a sound server.
//
// A thread of ours writes one period at a time while sound runs, each as
// soon as the device has room for it; once the last tone has played out it
// drops the device (what is left is silence) and sleeps until the next
// tone, so a silent game costs no wakeups. Every tone after a silence is
// placed a lag after its due time, beyond what the device holds, so it
// follows its screen change by a constant amount; the console hands each
// next tone over kLeadSeconds early, and a run of tones holds while this
// thread or the game's waits that long for a core.
//
// A stopped device starts later than the tone's placing assumed: this
// thread has to wake, the device to be prepared (through a sound server's
// plugin, a new stream: round trips to the server) and the server takes a
// new stream up only at its next block. So once the device runs, the first
// figure of its delay tells how late the start really was, and that much
// of the silence ahead of the tone is left out (or, started early, silence
// added), which puts the tone where it was placed.
//
// libasound is loaded only when this device is tried and may have a device
// (alsaMayHaveDevice), so a game that reaches a sound server, or has no
// sound at all, never maps it (about 0.4 MB resident).
#include "console/audio/audio_alsa.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console/audio/audio.h"
#include "console/audio/library_symbol.h"
#include "console/audio/sound_probe.h"
#include "console/audio/tone_feed.h"

namespace zarn {
namespace {

constexpr unsigned kRate = 48000;
// The device's whole buffer: the margin against underruns while this
// thread (or, through a sound server's plugin, the plugin's and the
// server's) waits for a core.
constexpr unsigned kBufferMicroseconds = 30000;
// From a tone's due time to where it is placed: the buffer, which a started
// device holds before its start can be measured, and the time a start may
// take beyond it (waking, preparing, the server's block).
constexpr double kStartSlackSeconds = 0.012;
// How early the console hands the next tone over: the time a run of tones
// holds while the game's thread waits for a core.
constexpr double kLeadSeconds = 0.03;
// The first period after a silence is rendered this long after its tone
// comes, so that the tones the console hands over straight after it (a run
// of tones shorter than the buffer) are in it.
constexpr std::chrono::microseconds kGather{1000};
// The writer's wait for room gives up after this long (then it writes,
// which waits on or recovers the device).
constexpr int kWaitMilliseconds = 100;

void dropError(const char*, int, const char*, int, const char*, ...) {}

// The part of libasound used here.
struct Alsa {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_get_params) pcm_get_params;
  decltype(&snd_pcm_close) pcm_close;
  decltype(&snd_pcm_state) pcm_state;
  decltype(&snd_pcm_prepare) pcm_prepare;
  decltype(&snd_pcm_drop) pcm_drop;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_delay) pcm_delay;
  decltype(&snd_pcm_wait) pcm_wait;
};

// Loaded once, on first use, and kept; nullptr when libasound is missing.
const Alsa* alsa() {
  static const Alsa* const loaded = []() -> const Alsa* {
    void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static Alsa a;
    const bool ok = bindSymbol(library, "snd_lib_error_set_handler", &a.lib_error_set_handler) &&
                    bindSymbol(library, "snd_pcm_open", &a.pcm_open) &&
                    bindSymbol(library, "snd_pcm_set_params", &a.pcm_set_params) &&
                    bindSymbol(library, "snd_pcm_get_params", &a.pcm_get_params) &&
                    bindSymbol(library, "snd_pcm_close", &a.pcm_close) &&
                    bindSymbol(library, "snd_pcm_state", &a.pcm_state) &&
                    bindSymbol(library, "snd_pcm_prepare", &a.pcm_prepare) &&
                    bindSymbol(library, "snd_pcm_drop", &a.pcm_drop) &&
                    bindSymbol(library, "snd_pcm_writei", &a.pcm_writei) &&
                    bindSymbol(library, "snd_pcm_recover", &a.pcm_recover) &&
                    bindSymbol(library, "snd_pcm_delay", &a.pcm_delay) &&
                    bindSymbol(library, "snd_pcm_wait", &a.pcm_wait);
    return ok ? &a : nullptr;
  }();
  return loaded;
}

class AlsaSound : public Audio {
 public:
  explicit AlsaSound(const Alsa& alsa) : lib_(alsa) {}

  ~AlsaSound() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
    if (pcm_ != nullptr) lib_.pcm_close(pcm_);
  }

  // Opens the device from the writer's own thread, once it has asked for
  // real time: a sound server's plugin starts a thread of its own there
  // (the one that passes the server's requests on), which thus shares the
  // writer's priority and is not kept from a core on a busy machine.
  bool open() {
    lib_.lib_error_set_handler(&dropError);
    writer_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return opened_ != Opened::NotYet; });
    return opened_ == Opened::Yes;
  }

  void play(const Tone& tone) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return;
    if (!running_) {
      restart_at_ = steadySeconds() + std::chrono::duration<double>(kGather).count();
      feed_->restart(restart_at_);
    }
    feed_->place(tone);
    if (!running_ && !feed_->quietFor(0)) {
      running_ = true;
      wake_.notify_one();
    }
  }

  double lead() const override { return kLeadSeconds; }

  void drain() override { feed_->drain(quietFrames()); }

 private:
  double quietFrames() const { return static_cast<double>(buffer_frames_ + period_frames_); }

  // On the writer's thread.
  bool openDevice() {
    const char* name = std::getenv("ZARN_ALSA_DEVICE");
    if (name == nullptr || *name == '\0') name = "default";
    if (lib_.pcm_open(&pcm_, name, SND_PCM_STREAM_PLAYBACK, 0) < 0) {
      pcm_ = nullptr;
      return false;
    }
    if (lib_.pcm_set_params(pcm_, SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                            kBufferMicroseconds) < 0) {
      return false;
    }
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (lib_.pcm_get_params(pcm_, &buffer, &period) < 0 || period == 0 || buffer < period) {
      return false;
    }
    buffer_frames_ = buffer;
    period_frames_ = period;
    scratch_.resize(buffer);
    const double lag = static_cast<double>(buffer) / kRate + kStartSlackSeconds;
    feed_ = std::make_unique<ToneFeed>(kRate, lag);
    return true;
  }

  void run() {
    preferRealTime(RealTimeFor::ThreadsToo);
    const bool opened = openDevice();
    preferRealTime();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      opened_ = opened ? Opened::Yes : Opened::No;
    }
    wake_.notify_all();
    if (!opened) return;
    std::vector<float> chunk(period_frames_);
    std::unique_lock<std::mutex> lock(mutex_);
    double next = 0;         // steady time the next frame written is heard
    bool measuring = false;  // started after a stop, its start not yet measured
    for (;;) {
      const bool starting = !running_;
      wake_.wait(lock, [this] { return stop_ || running_; });
      if (stop_) return;
      if (starting) {
        next = restart_at_;  // as the tone was placed
        measuring = true;
      }
      lock.unlock();
      if (starting) std::this_thread::sleep_for(kGather);
      // Dropped while silent: ready it again (it starts once its buffer is full).
      if (lib_.pcm_state(pcm_) == SND_PCM_STATE_SETUP) lib_.pcm_prepare(pcm_);
      bool ok = true;
      if (lib_.pcm_state(pcm_) == SND_PCM_STATE_RUNNING) {
        // Room for a period first, so that the delay read is the one the
        // chunk goes in after.
        lib_.pcm_wait(pcm_, kWaitMilliseconds);
        snd_pcm_sframes_t held = 0;
        if (lib_.pcm_delay(pcm_, &held) == 0 && held >= 0) {
          const double heard = steadySeconds() + static_cast<double>(held) / kRate;
          if (measuring) {
            ok = realign(heard - next, heard, &next);
            measuring = false;
          } else {
            next = heard;
          }
        }
      }
      if (ok) {
        next += static_cast<double>(chunk.size()) / kRate;
        feed_->fill(chunk.data(), chunk.size(), next);
        ok = writeAll(chunk.data(), chunk.size());
      }
      lock.lock();
      if (!ok) {
        failed_ = true;  // the device went away: silence from then on
        running_ = false;
      } else if (feed_->quietFor(quietFrames())) {
        lib_.pcm_drop(pcm_);  // only silence is left in it
        running_ = false;
      }
    }
  }

  // The device started `late` seconds after the restart placed its first
  // frame (negative: early); the next frame written is heard at `heard`.
  // Leaves out that much of what comes next, as long as it is silence (the
  // lag keeps the tone after a silence beyond it), or writes silence for an
  // early start. *next: when the next frame written is heard.
  bool realign(double late, double heard, double* next) {
    const auto frames = static_cast<std::size_t>(
        std::min(std::abs(late) * kRate, static_cast<double>(scratch_.size())));
    *next = heard;
    if (frames == 0) return true;
    if (late < 0) {
      std::fill(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(frames), 0.0f);
      *next += static_cast<double>(frames) / kRate;
      return writeAll(scratch_.data(), frames);
    }
    feed_->fill(scratch_.data(), frames, heard);
    // Sound in it already (a start later than the lag allows): from there on
    // it is played, late, rather than cut.
    const float* begin = scratch_.data();
    const float* sound = std::find_if(begin, begin + frames, [](float x) { return x != 0; });
    const auto kept = static_cast<std::size_t>(begin + frames - sound);
    *next += static_cast<double>(kept) / kRate;
    return writeAll(sound, kept);
  }

  bool writeAll(const float* at, std::size_t frames) {
    auto left = static_cast<snd_pcm_sframes_t>(frames);
    while (left > 0) {
      snd_pcm_sframes_t n = lib_.pcm_writei(pcm_, at, static_cast<snd_pcm_uframes_t>(left));
      if (n < 0) {
        // An underrun (the game stopped with Ctrl-Z, say) or a suspend.
        if (lib_.pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
        continue;
      }
      at += n;
      left -= n;
    }
    return true;
  }

  const Alsa& lib_;
  snd_pcm_t* pcm_ = nullptr;
  snd_pcm_uframes_t buffer_frames_ = 0;
  snd_pcm_uframes_t period_frames_ = 0;
  std::unique_ptr<ToneFeed> feed_;  // made once the buffer is known
  std::vector<float> scratch_;      // the writer's, a buffer long

  std::mutex mutex_;
  std::condition_variable wake_;
  enum class Opened { NotYet, Yes, No } opened_ = Opened::NotYet;
  bool running_ = false;   // the writer is feeding the device
  double restart_at_ = 0;  // where the first tone after a stop placed the next frame
  bool failed_ = false;
  bool stop_ = false;
  std::thread writer_;
};

}  // namespace

std::unique_ptr<Audio> openAlsaSound() {
  if (!alsaMayHaveDevice()) return nullptr;
  const Alsa* library = alsa();
  if (library == nullptr) return nullptr;
  auto sound = std::make_unique<AlsaSound>(*library);
  if (!sound->open()) return nullptr;
  return sound;
}

}  // namespace zarn
