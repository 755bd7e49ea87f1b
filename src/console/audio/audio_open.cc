// Choosing the sound device: each backend this build has, in turn, and
// silence when none opens.
#include <signal.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "console/audio/audio.h"
#include "console/audio/audio_alsa.h"
#include "console/audio/audio_pulse.h"
#include "console/audio/audio_sdl.h"
#include "console/audio/silent_audio.h"
#include "console/quiet_stderr.h"

namespace zarn {
namespace {

struct Backend {
  std::string_view name;
  std::unique_ptr<Audio> (*open)();
};

constexpr Backend kBackends[] = {
#ifdef ZARN_HAVE_PULSE
    {"pulse", &openPulseSound},
#endif
#ifdef ZARN_HAVE_ALSA
    {"alsa", &openAlsaSound},
#endif
#ifdef ZARN_HAVE_SDL
    {"sdl", &openSdlSound},
#endif
    {"none", nullptr},  // silence, last
};

// The sound libraries print on stderr, which is the game's screen.
class QuietStderr {
 public:
  QuietStderr() : saved_(silenceStderr()) {}
  ~QuietStderr() { restoreStderr(saved_); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// Every signal blocked while a device opens. The threads the sound
// libraries start keep that mask, so signals stay with the game's thread.
// And a file size limit (ulimit -f) smaller than the shared memory a sound
// library sizes with ftruncate then fails that call with EFBIG, which the
// library survives, instead of killing the program with SIGXFSZ; the
// signal such a call leaves pending is taken back before unblocking.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
    xfsz_was_pending_ = pending(SIGXFSZ);
  }

  ~SignalsBlocked() {
    if (!xfsz_was_pending_ && pending(SIGXFSZ)) {
      sigset_t xfsz;
      sigemptyset(&xfsz);
      sigaddset(&xfsz, SIGXFSZ);
      const timespec now = {0, 0};
      sigtimedwait(&xfsz, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }

  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  static bool pending(int signal) {
    sigset_t set;
    sigemptyset(&set);
    return sigpending(&set) == 0 && sigismember(&set, signal) == 1;
  }

  sigset_t saved_;
  bool xfsz_was_pending_ = false;
};

// Whether `name` is among the comma-separated `list`.
bool listed(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (list.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::unique_ptr<Audio> Audio::open() {
  QuietStderr quiet;
  return openKeepingStderr();
}

std::unique_ptr<Audio> Audio::openKeepingStderr() {
  const char* chosen = std::getenv("ZARN_AUDIO");
  const std::string_view only = chosen != nullptr ? chosen : "";
  SignalsBlocked blocked;
  for (const Backend& backend : kBackends) {
    if (backend.open == nullptr) break;
    if (!only.empty() && !listed(only, backend.name)) continue;
    if (std::unique_ptr<Audio> audio = backend.open()) return audio;
  }
  return makeSilentAudio();
}

}  // namespace zarn
