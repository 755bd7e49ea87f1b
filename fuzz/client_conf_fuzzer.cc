// The sound probe's client.conf reader: any bytes as the file named by
// $PULSE_CLIENTCONFIG. What the probe reads from the real file says the
// same as the text does, the text is judged by its first kClientConfBytes
// alone, as a plain scan of its line starts would judge it, and a
// default-server line added within that piece is always found.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/audio/sound_probe.h"

namespace {

// Whether a line of `text`'s first piece starts, after blanks and tabs,
// with the key: by looking at every line start in turn.
bool scanned(std::string_view text) {
  constexpr std::string_view kKey = "default-server";
  const std::string_view piece = text.substr(0, zarn::kClientConfBytes);
  for (size_t start = 0; start < piece.size(); ++start) {
    if (start > 0 && piece[start - 1] != '\n') continue;
    size_t at = start;
    while (at < piece.size() && (piece[at] == ' ' || piece[at] == '\t')) ++at;
    if (piece.substr(at, kKey.size()) == kKey) return true;
  }
  return false;
}

// The file the probe reads, in a folder of the fuzzer's own with no sound
// server's socket in it.
const std::string& confPath() {
  static const std::string path = [] {
    char folder[] = "/tmp/zarn_fuzz_client_conf_XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    ::setenv("PULSE_RUNTIME_PATH", folder, 1);
    ::unsetenv("PULSE_SERVER");
    const std::string conf = std::string(folder) + "/client.conf";
    ::setenv("PULSE_CLIENTCONFIG", conf.c_str(), 1);
    return conf;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool named = zarn::namesDefaultServer(bytes);
  if (named != scanned(bytes)) std::abort();
  if (bytes.size() + 15 <= zarn::kClientConfBytes &&
      !zarn::namesDefaultServer(bytes + "\ndefault-server")) {
    std::abort();
  }
  std::FILE* file = std::fopen(confPath().c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (zarn::soundServerMayRun() != named) std::abort();
  return 0;
}
