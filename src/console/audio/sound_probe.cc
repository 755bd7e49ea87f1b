#include "console/audio/sound_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace zarn {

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

}  // namespace zarn
