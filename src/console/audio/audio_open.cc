// Choosing the sound device: each backend this build has, in turn, and
// silence when none opens.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "console/audio/audio.h"
#include "console/audio/backends.h"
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

bool soundServerMayRun() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
  };
  if (set("PULSE_SERVER") != nullptr) return true;
  auto socketAt = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
  };
  // Read with stdio: a C++ stream would set up the standard library's
  // locale, whose code and tables are some 0.35 MB resident (the game's
  // only C++ stream, and the lines are few).
  auto namesServer = [](const std::string& path) {
    std::FILE* conf = std::fopen(path.c_str(), "re");
    if (conf == nullptr) return false;
    bool named = false;
    char* line = nullptr;
    std::size_t size = 0;
    while (!named && ::getline(&line, &size, conf) >= 0) {
      named = std::strncmp(line + std::strspn(line, " \t"), "default-server", 14) == 0;
    }
    std::free(line);
    std::fclose(conf);
    return named;
  };
  if (const char* conf = set("PULSE_CLIENTCONFIG")) {
    if (namesServer(conf)) return true;
  } else {
    if (namesServer("/etc/pulse/client.conf")) return true;
    if (const char* config = set("XDG_CONFIG_HOME")) {
      if (namesServer(std::string(config) + "/pulse/client.conf")) return true;
    } else if (const char* home = set("HOME")) {
      if (namesServer(std::string(home) + "/.config/pulse/client.conf")) return true;
    }
  }
  if (const char* runtime = set("PULSE_RUNTIME_PATH"))
    return socketAt(std::string(runtime) + "/native");
  if (const char* runtime = set("XDG_RUNTIME_DIR")) {
    if (socketAt(std::string(runtime) + "/pulse/native")) return true;
  }
  return socketAt("/run/user/" + std::to_string(::getuid()) + "/pulse/native") ||
         socketAt("/var/run/pulse/native");
}

bool alsaMayHaveDevice() {
  const char* device = std::getenv("ZARN_ALSA_DEVICE");
  if (device != nullptr && *device != '\0') return true;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("pcmC") && name.ends_with("p")) return true;
  }
  const char* config = std::getenv("ALSA_CONFIG_PATH");
  if (config != nullptr && *config != '\0') return std::filesystem::exists(config, ignored);
  const char* home = std::getenv("HOME");
  if (home != nullptr && std::filesystem::exists(std::string(home) + "/.asoundrc", ignored)) {
    return true;
  }
  // Or ALSA's default is a sound server's plugin.
  return std::filesystem::exists("/etc/asound.conf", ignored) || soundServerMayRun();
}

std::unique_ptr<Audio> Audio::open() {
  const char* chosen = std::getenv("ZARN_AUDIO");
  const std::string_view only = chosen != nullptr ? chosen : "";
  SignalsBlocked blocked;
  QuietStderr quiet;
  for (const Backend& backend : kBackends) {
    if (backend.open == nullptr) break;
    if (!only.empty() && !listed(only, backend.name)) continue;
    if (std::unique_ptr<Audio> audio = backend.open()) return audio;
  }
  return makeSilentAudio();
}

}  // namespace zarn
