#include "console/audio/sound_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/file_system.h"

namespace zarn {
namespace {

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool socketAt(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A configuration file that a library would block on, or read without end.
bool blocksReading(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) ||
                                            S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode));
}

enum class Conf { Absent, NamesServer, NamesNone, Blocks };

Conf readClientConf(const std::string& path) {
  PosixFileSystem files;
  std::string text;
  const int err = files.readFile(path, 0, kClientConfBytes, &text);
  if (err == kNotRegularFile) return Conf::Blocks;
  if (err != 0) return Conf::Absent;
  return namesDefaultServer(text) ? Conf::NamesServer : Conf::NamesNone;
}

// The client.conf files libpulse may read.
std::vector<std::string> clientConfs() {
  if (const char* conf = environment("PULSE_CLIENTCONFIG")) return {conf};
  std::vector<std::string> confs = {"/etc/pulse/client.conf"};
  if (const char* config = environment("XDG_CONFIG_HOME")) {
    confs.push_back(std::string(config) + "/pulse/client.conf");
  } else if (const char* home = environment("HOME")) {
    confs.push_back(std::string(home) + "/.config/pulse/client.conf");
  }
  return confs;
}

}  // namespace

bool namesDefaultServer(std::string_view conf) {
  conf = conf.substr(0, kClientConfBytes);
  constexpr std::string_view kKey = "default-server";
  while (!conf.empty()) {
    const size_t end = conf.find('\n');
    std::string_view line = conf.substr(0, end);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    if (line.starts_with(kKey)) return true;
    if (end == std::string_view::npos) break;
    conf.remove_prefix(end + 1);
  }
  return false;
}

bool soundServerMayRun() {
  bool named = false;
  for (const std::string& conf : clientConfs()) {
    switch (readClientConf(conf)) {
      case Conf::Blocks:
        return false;
      case Conf::NamesServer:
        named = true;
        break;
      case Conf::Absent:
      case Conf::NamesNone:
        break;
    }
  }
  if (named || environment("PULSE_SERVER") != nullptr) return true;
  if (const char* runtime = environment("PULSE_RUNTIME_PATH")) {
    return socketAt(std::string(runtime) + "/native");
  }
  if (const char* runtime = environment("XDG_RUNTIME_DIR")) {
    if (socketAt(std::string(runtime) + "/pulse/native")) return true;
  }
  return socketAt("/run/user/" + std::to_string(::getuid()) + "/pulse/native") ||
         socketAt("/var/run/pulse/native");
}

bool alsaMayHaveDevice() {
  std::vector<std::string> configs = {"/etc/asound.conf"};
  const char* config = environment("ALSA_CONFIG_PATH");
  if (config != nullptr) configs.push_back(config);
  const char* home = environment("HOME");
  if (home != nullptr) configs.push_back(std::string(home) + "/.asoundrc");
  for (const std::string& path : configs) {
    if (blocksReading(path)) return false;
  }
  if (environment("ZARN_ALSA_DEVICE") != nullptr) return true;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("pcmC") && name.ends_with("p")) return true;
  }
  if (config != nullptr) return std::filesystem::exists(config, ignored);
  if (home != nullptr && std::filesystem::exists(std::string(home) + "/.asoundrc", ignored)) {
    return true;
  }
  // Or ALSA's default is a sound server's plugin.
  return std::filesystem::exists("/etc/asound.conf", ignored) || soundServerMayRun();
}

}  // namespace zarn
