// The speaker through the sound server's own client library (PulseAudio's;
// PipeWire serves it too), on libpulse's threaded main loop.
//
// Between tones nothing flows, so that neither the game nor the server
// wakes for sound. On PulseAudio the stream is let go once a sound has
// faded out, and the first tone after a silence makes a new one: a stream
// that merely stood corked would still hold the sink at its short latency,
// waking the server fifty times a second for nothing. PipeWire's pulse
// service is the other way round: a corked stream costs it nothing, while
// making a stream sets its session manager to work, so there the stream
// is corked and its buffer flushed instead. While sound runs, the server
// keeps the stream's buffer full (about 30 ms) and asks for more as it
// plays. Every tone after a silence is placed kLagSeconds after its due
// time (see ToneFeed), a little more than that buffer, counted from when
// the stream starts: the sound follows the screen by the same amount
// whether the stream was made anew, corked or running (a new one may take
// up to that lag to make), and neither a server nor a game thread that
// runs late on a busy machine breaks a run of tones, since each is handed
// over kLeadSeconds early.
#include "console/audio/audio_pulse.h"

#include <dlfcn.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "console/audio/audio.h"
#include "console/audio/library_symbol.h"
#include "console/audio/sound_probe.h"
#include "console/audio/tone_feed.h"

namespace zarn {
namespace {

// The part of libpulse used here, loaded on first use and kept.
struct Pulse {
  decltype(&pa_context_connect) context_connect;
  decltype(&pa_context_disconnect) context_disconnect;
  decltype(&pa_context_get_server_info) context_get_server_info;
  decltype(&pa_context_get_state) context_get_state;
  decltype(&pa_context_new_with_proplist) context_new_with_proplist;
  decltype(&pa_context_rttime_new) context_rttime_new;
  decltype(&pa_context_set_state_callback) context_set_state_callback;
  decltype(&pa_context_unref) context_unref;
  decltype(&pa_operation_unref) operation_unref;
  decltype(&pa_proplist_free) proplist_free;
  decltype(&pa_proplist_new) proplist_new;
  decltype(&pa_proplist_sets) proplist_sets;
  decltype(&pa_rtclock_now) rtclock_now;
  decltype(&pa_stream_connect_playback) stream_connect_playback;
  decltype(&pa_stream_cork) stream_cork;
  decltype(&pa_stream_disconnect) stream_disconnect;
  decltype(&pa_stream_flush) stream_flush;
  decltype(&pa_stream_get_buffer_attr) stream_get_buffer_attr;
  decltype(&pa_stream_get_state) stream_get_state;
  decltype(&pa_stream_new) stream_new;
  decltype(&pa_stream_set_state_callback) stream_set_state_callback;
  decltype(&pa_stream_set_write_callback) stream_set_write_callback;
  decltype(&pa_stream_unref) stream_unref;
  decltype(&pa_stream_writable_size) stream_writable_size;
  decltype(&pa_stream_write) stream_write;
  decltype(&pa_threaded_mainloop_free) threaded_mainloop_free;
  decltype(&pa_threaded_mainloop_get_api) threaded_mainloop_get_api;
  decltype(&pa_threaded_mainloop_lock) threaded_mainloop_lock;
  decltype(&pa_threaded_mainloop_new) threaded_mainloop_new;
  decltype(&pa_threaded_mainloop_signal) threaded_mainloop_signal;
  decltype(&pa_threaded_mainloop_start) threaded_mainloop_start;
  decltype(&pa_threaded_mainloop_stop) threaded_mainloop_stop;
  decltype(&pa_threaded_mainloop_unlock) threaded_mainloop_unlock;
  decltype(&pa_threaded_mainloop_wait) threaded_mainloop_wait;
  decltype(&pa_usec_to_bytes) usec_to_bytes;
};

// nullptr when libpulse is missing.
const Pulse* loadPulse() {
  static const Pulse* const loaded = []() -> const Pulse* {
    void* library = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static Pulse p;
    const bool ok =
        bindSymbol(library, "pa_context_connect", &p.context_connect) &&
        bindSymbol(library, "pa_context_disconnect", &p.context_disconnect) &&
        bindSymbol(library, "pa_context_get_server_info", &p.context_get_server_info) &&
        bindSymbol(library, "pa_context_get_state", &p.context_get_state) &&
        bindSymbol(library, "pa_context_new_with_proplist", &p.context_new_with_proplist) &&
        bindSymbol(library, "pa_context_rttime_new", &p.context_rttime_new) &&
        bindSymbol(library, "pa_context_set_state_callback", &p.context_set_state_callback) &&
        bindSymbol(library, "pa_context_unref", &p.context_unref) &&
        bindSymbol(library, "pa_operation_unref", &p.operation_unref) &&
        bindSymbol(library, "pa_proplist_free", &p.proplist_free) &&
        bindSymbol(library, "pa_proplist_new", &p.proplist_new) &&
        bindSymbol(library, "pa_proplist_sets", &p.proplist_sets) &&
        bindSymbol(library, "pa_rtclock_now", &p.rtclock_now) &&
        bindSymbol(library, "pa_stream_connect_playback", &p.stream_connect_playback) &&
        bindSymbol(library, "pa_stream_cork", &p.stream_cork) &&
        bindSymbol(library, "pa_stream_disconnect", &p.stream_disconnect) &&
        bindSymbol(library, "pa_stream_flush", &p.stream_flush) &&
        bindSymbol(library, "pa_stream_get_buffer_attr", &p.stream_get_buffer_attr) &&
        bindSymbol(library, "pa_stream_get_state", &p.stream_get_state) &&
        bindSymbol(library, "pa_stream_new", &p.stream_new) &&
        bindSymbol(library, "pa_stream_set_state_callback", &p.stream_set_state_callback) &&
        bindSymbol(library, "pa_stream_set_write_callback", &p.stream_set_write_callback) &&
        bindSymbol(library, "pa_stream_unref", &p.stream_unref) &&
        bindSymbol(library, "pa_stream_writable_size", &p.stream_writable_size) &&
        bindSymbol(library, "pa_stream_write", &p.stream_write) &&
        bindSymbol(library, "pa_threaded_mainloop_free", &p.threaded_mainloop_free) &&
        bindSymbol(library, "pa_threaded_mainloop_get_api", &p.threaded_mainloop_get_api) &&
        bindSymbol(library, "pa_threaded_mainloop_lock", &p.threaded_mainloop_lock) &&
        bindSymbol(library, "pa_threaded_mainloop_new", &p.threaded_mainloop_new) &&
        bindSymbol(library, "pa_threaded_mainloop_signal", &p.threaded_mainloop_signal) &&
        bindSymbol(library, "pa_threaded_mainloop_start", &p.threaded_mainloop_start) &&
        bindSymbol(library, "pa_threaded_mainloop_stop", &p.threaded_mainloop_stop) &&
        bindSymbol(library, "pa_threaded_mainloop_unlock", &p.threaded_mainloop_unlock) &&
        bindSymbol(library, "pa_threaded_mainloop_wait", &p.threaded_mainloop_wait) &&
        bindSymbol(library, "pa_usec_to_bytes", &p.usec_to_bytes);
    return ok ? &p : nullptr;
  }();
  return loaded;
}

// Set once libpulse is loaded, before any stream is made.
const Pulse* pa = nullptr;

constexpr int kRate = 48000;
// The stream's buffer, and how much of it the server asks for at a time.
// The stream does not ask the server to adjust its latency: the sink then
// runs the buffer less two requests ahead of what is heard (20 ms), and
// wakes half as often as the 10 ms it would take for a stream adjusted to
// the same start; the 30 ms buffer is the margin against underruns while
// the game's or the server's thread waits for a core.
constexpr double kBufferSeconds = 0.03;
constexpr double kRequestSeconds = 0.005;
// From a tone's due time (its screen change) to where it is placed: more
// than the stream's buffer, so that a tone after a short silence still
// lands after what is queued.
constexpr double kLagSeconds = 0.035;
// The least the lag keeps beyond the buffer (a server granting more).
constexpr double kLagBeyondBufferSeconds = 0.005;
// How early the console hands the next tone over. The server reads a
// tone's frames a buffer and the sink's 20 ms before they are heard, so a
// run of tones holds while the game's thread is late by the lead and the
// lag less those two: about 30 ms.
constexpr double kLeadSeconds = 0.045;
// Silence kept flowing after the last tone before the stream rests,
// beyond the buffer itself, so whatever the server still holds of the tone
// is heard.
constexpr double kQuietSeconds = 0.02;
// A corked stream's first buffer after a silence is rendered this long
// after its tone comes, so that the tones the console hands over straight
// after it are in it.
constexpr pa_usec_t kGatherUsec = 1000;
// The most written beyond what the server asks for, of sound already
// placed (a tick and the silence ahead of it).
constexpr double kMostAheadFrames = 0.1 * kRate;
// Connecting gives up after this long (a server that accepts and hangs).
constexpr pa_usec_t kConnectUsec = 2 * PA_USEC_PER_SEC;
// drain() waits this long at most for a stream still being made.
constexpr double kDrainConnectSeconds = 0.5;

const pa_sample_spec kFormat = {PA_SAMPLE_FLOAT32NE, kRate, 1};

class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa->threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa->threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

void forget(pa_operation* operation) {
  if (operation != nullptr) pa->operation_unref(operation);
}

class PulseSound : public Audio {
 public:
  explicit PulseSound(PulseRest rest) : rest_(rest) {}

  ~PulseSound() override {
    if (loop_ == nullptr) return;
    {
      LoopLock lock(loop_);
      pa_mainloop_api* api = pa->threaded_mainloop_get_api(loop_);
      if (let_go_ != nullptr) api->time_free(let_go_);
      if (start_ != nullptr) api->time_free(start_);
      dropStream();
      if (context_ != nullptr) {
        pa->context_set_state_callback(context_, nullptr, nullptr);
        pa->context_disconnect(context_);
        pa->context_unref(context_);
      }
    }
    pa->threaded_mainloop_stop(loop_);
    pa->threaded_mainloop_free(loop_);
  }

  // Connects, and makes one stream to learn the buffer the server grants
  // (kept until the first silence, like any other).
  bool open() {
    loop_ = pa->threaded_mainloop_new();
    if (loop_ == nullptr) return false;
    pa_proplist* props = pa->proplist_new();
    pa->proplist_sets(props, PA_PROP_APPLICATION_NAME, "Zarnovelle");
    pa->proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    context_ =
        pa->context_new_with_proplist(pa->threaded_mainloop_get_api(loop_), "Zarnovelle", props);
    pa->proplist_free(props);
    if (context_ == nullptr) return false;
    pa->context_set_state_callback(context_, &PulseSound::onContextState, this);
    // Only a server that runs already: the game never starts one.
    if (pa->context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;

    LoopLock lock(loop_);
    if (pa->threaded_mainloop_start(loop_) < 0) return false;
    pa_time_event* timer = pa->context_rttime_new(context_, pa->rtclock_now() + kConnectUsec,
                                                  &PulseSound::onTimeout, this);
    const bool ready = connectFirst();
    if (timer != nullptr) pa->threaded_mainloop_get_api(loop_)->time_free(timer);
    return ready;
  }

  void play(const Tone& tone) override {
    LoopLock lock(loop_);
    if (failed_) return;
    if (flowing_) {
      feed_->place(tone);
      return;
    }
    // The stream is being made, uncorked, or must be: the tone waits for it.
    if (held_.size() == Synth::kCapacity) held_.erase(held_.begin());
    held_.push_back({tone, steadySeconds()});
    if (stream_ == nullptr) {
      if (!makeStream()) failed_ = true;
    } else if (corked_ && start_ == nullptr) {
      start_ = pa->context_rttime_new(context_, pa->rtclock_now() + kGatherUsec,
                                      &PulseSound::onStart, this);
      if (start_ == nullptr) uncork();
    }
  }

  double lead() const override { return kLeadSeconds; }

  void drain() override {
    // Tones still waiting for their stream are part of what must be heard.
    const double until = steadySeconds() + kDrainConnectSeconds;
    for (;;) {
      {
        LoopLock lock(loop_);
        if (failed_ || held_.empty()) break;
      }
      if (steadySeconds() > until) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    feed_->drain(quietFrames());
  }

 private:
  double quietFrames() const { return static_cast<double>(buffer_frames_) + kQuietSeconds * kRate; }

  // Under the loop's lock: the first stream, waited for (or failure).
  bool connectFirst() {
    while (!timed_out_) {
      const pa_context_state_t state = pa->context_get_state(context_);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state)) return false;
      pa->threaded_mainloop_wait(loop_);
    }
    if (timed_out_) return false;
    // Which server it is decides how the stream rests.
    pa_operation* asked = pa->context_get_server_info(context_, &PulseSound::onServerInfo, this);
    if (asked == nullptr) return false;
    while (!timed_out_ && !failed_ && !server_known_) pa->threaded_mainloop_wait(loop_);
    pa->operation_unref(asked);
    if (timed_out_ || failed_ || !makeStream()) return false;
    // Waited for by its own mark: the stream may be gone again (its first
    // silence played) by the time this thread wakes.
    while (!timed_out_ && !failed_ && feed_ == nullptr) pa->threaded_mainloop_wait(loop_);
    return feed_ != nullptr && !failed_;
  }

  // Under the loop's lock: asks the server for a new stream. It starts
  // playing once its first buffer is written (see onWrite).
  bool makeStream() {
    stream_ = pa->stream_new(context_, "Speaker", &kFormat, nullptr);
    if (stream_ == nullptr) return false;
    pa->stream_set_state_callback(stream_, &PulseSound::onStreamState, this);
    pa->stream_set_write_callback(stream_, &PulseSound::onWrite, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength =
        static_cast<uint32_t>(pa->usec_to_bytes(kBufferSeconds * PA_USEC_PER_SEC, &kFormat));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq =
        static_cast<uint32_t>(pa->usec_to_bytes(kRequestSeconds * PA_USEC_PER_SEC, &kFormat));
    attr.fragsize = static_cast<uint32_t>(-1);
    return pa->stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr,
                                       nullptr) >= 0;
  }

  // Under the loop's lock.
  void dropStream() {
    if (stream_ == nullptr) return;
    pa->stream_set_write_callback(stream_, nullptr, nullptr);
    pa->stream_set_state_callback(stream_, nullptr, nullptr);
    pa->stream_disconnect(stream_);
    pa->stream_unref(stream_);
    stream_ = nullptr;
    flowing_ = false;
    corked_ = false;
  }

  // Under the loop's lock, once the stream is ready: from now on its frames
  // are heard, and the tones that waited for it take their places.
  void startFlowing() {
    if (const pa_buffer_attr* got = pa->stream_get_buffer_attr(stream_); got != nullptr) {
      buffer_frames_ = got->tlength / sizeof(float);
    }
    if (feed_ == nullptr) {
      const double buffer = static_cast<double>(buffer_frames_) / kRate;
      feed_ = std::make_unique<ToneFeed>(kRate,
                                         std::max(kLagSeconds, buffer + kLagBeyondBufferSeconds));
    }
    feed_->restart(steadySeconds());
    for (const Held& held : held_) feed_->place(held.tone, held.handed);
    held_.clear();
    flowing_ = true;
    pa->threaded_mainloop_signal(loop_, 0);
  }

  // Under the loop's lock: renders what the server asks for (`bytes`), and
  // beyond it whatever of the sound placed so far is settled (up to
  // kMostAheadFrames): the server then asks again only as it nears the end
  // of what it holds, rather than every few milliseconds all through a
  // tone. Rests the stream once enough silence has followed the last tone.
  void write(size_t bytes) {
    const size_t asked = bytes / sizeof(float);
    if (asked == 0) return;
    const auto known = static_cast<size_t>(std::min(feed_->settledAhead(), kMostAheadFrames));
    const size_t frames = std::max(asked, known);
    chunk_.resize(frames);
    // Once written, the server holds its whole buffer again, and what went
    // beyond it.
    feed_->fill(chunk_.data(), frames,
                steadySeconds() + static_cast<double>(buffer_frames_ + frames - asked) / kRate);
    if (pa->stream_write(stream_, chunk_.data(), frames * sizeof(float), nullptr, 0,
                         PA_SEEK_RELATIVE) < 0) {
      return;
    }
    if (!feed_->quietFor(quietFrames())) return;
    // What the buffer still holds is silence.
    if (cork_to_rest_) {
      // Dropped, so that the next tone starts at once when uncorked.
      forget(pa->stream_cork(stream_, 1, nullptr, nullptr));
      forget(pa->stream_flush(stream_, nullptr, nullptr));
      corked_ = true;
      flowing_ = false;
    } else if (let_go_ == nullptr) {
      // Not from inside the stream's own callback: from the loop, straight
      // after it.
      let_go_ = pa->context_rttime_new(context_, pa->rtclock_now(), &PulseSound::onLetGo, this);
    }
  }

  // Under the loop's lock: a corked stream under way again, its first
  // buffer written at once.
  void uncork() {
    corked_ = false;
    startFlowing();
    const size_t writable = pa->stream_writable_size(stream_);
    if (writable != static_cast<size_t>(-1) && writable > 0) write(writable);
    forget(pa->stream_cork(stream_, 0, nullptr, nullptr));
  }

  static void onServerInfo(pa_context*, const pa_server_info* info, void* user) {
    auto* self = static_cast<PulseSound*>(user);
    const bool pipewire = info != nullptr && info->server_name != nullptr &&
                          std::strstr(info->server_name, "PipeWire") != nullptr;
    self->cork_to_rest_ =
        self->rest_ == PulseRest::AsTheServerSuits ? pipewire : self->rest_ == PulseRest::Corked;
    self->server_known_ = true;
    pa->threaded_mainloop_signal(self->loop_, 0);
  }

  static void onContextState(pa_context*, void* user) {
    auto* self = static_cast<PulseSound*>(user);
    if (!PA_CONTEXT_IS_GOOD(pa->context_get_state(self->context_))) self->failed_ = true;
    pa->threaded_mainloop_signal(self->loop_, 0);
  }

  static void onStreamState(pa_stream* stream, void* user) {
    auto* self = static_cast<PulseSound*>(user);
    const pa_stream_state_t state = pa->stream_get_state(stream);
    if (!PA_STREAM_IS_GOOD(state)) self->failed_ = true;
    if (state == PA_STREAM_READY && !self->flowing_ && !self->corked_) self->startFlowing();
    pa->threaded_mainloop_signal(self->loop_, 0);
  }

  static void onWrite(pa_stream*, size_t bytes, void* user) {
    auto* self = static_cast<PulseSound*>(user);
    if (!self->prioritized_) {
      preferRealTime();  // this is the main loop's thread
      self->prioritized_ = true;
    }
    if (!self->flowing_) return;  // corked (the server still asks): not yet
    self->write(bytes);
  }

  static void onStart(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                      void* user) {
    auto* self = static_cast<PulseSound*>(user);
    api->time_free(event);
    self->start_ = nullptr;
    if (!self->failed_ && self->corked_) self->uncork();
  }

  static void onLetGo(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                      void* user) {
    auto* self = static_cast<PulseSound*>(user);
    api->time_free(event);
    self->let_go_ = nullptr;
    // A tone that came since keeps the stream.
    if (self->flowing_ && self->feed_->quietFor(self->quietFrames())) self->dropStream();
  }

  static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
    auto* self = static_cast<PulseSound*>(user);
    self->timed_out_ = true;
    pa->threaded_mainloop_signal(self->loop_, 0);
  }

  struct Held {
    Tone tone;
    double handed;  // steady time
  };

  const PulseRest rest_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::unique_ptr<ToneFeed> feed_;  // made once the buffer is known
  std::vector<float> chunk_;
  size_t buffer_frames_ = 0;  // the stream's buffer, as granted
  // Under the loop's lock.
  pa_stream* stream_ = nullptr;  // none while silent
  bool flowing_ = false;         // stream_ ready, the feed tied to it
  std::vector<Held> held_;       // tones waiting for a stream
  bool failed_ = false;          // the server went away: silence from then on
  bool timed_out_ = false;
  bool corked_ = false;        // stream_ resting, corked
  bool cork_to_rest_ = false;  // PipeWire: rest corked, not let go
  bool server_known_ = false;
  bool prioritized_ = false;         // the loop's thread asked for real time
  pa_time_event* let_go_ = nullptr;  // letting the stream go, due
  pa_time_event* start_ = nullptr;   // uncorking, due
};

}  // namespace

std::unique_ptr<Audio> openPulseSound() { return openPulseSound(PulseRest::AsTheServerSuits); }

std::unique_ptr<Audio> openPulseSound(PulseRest rest) {
  if (!soundServerMayRun()) return nullptr;
  pa = loadPulse();
  if (pa == nullptr) return nullptr;
  auto sound = std::make_unique<PulseSound>(rest);
  if (!sound->open()) return nullptr;
  return sound;
}

}  // namespace zarn
