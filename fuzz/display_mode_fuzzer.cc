// The display setting: any bytes as its file. It reads as one finite
// number (or -1 without one) or fails with 62, and reads alike again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/data_files.h"
#include "app/display_mode.h"
#include "console/console.h"
#include "console/error_codes.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"

namespace {

// Returns the value read, or NaN for a failure with 62.
float readSetting(const std::string& bytes) {
  zarn::HeadlessPlatform platform;
  zarn::MemoryFileSystem files;
  files.files[zarn::kDisplayModeFile] = bytes;
  zarn::Console console(platform, files);
  zarn::DisplayMode mode;
  try {
    zarn::readDisplayMode(console, mode);
  } catch (const zarn::ConsoleError& e) {
    if (e.code != zarn::kInputPastEnd) std::abort();
    return NAN;
  }
  return mode.value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const float value = readSetting(bytes);
  if (std::isnan(value)) {
    // Only a file with no line at all has nothing to read.
    if (!bytes.empty()) std::abort();
    return 0;
  }
  if (!std::isfinite(value)) std::abort();
  // Whatever follows the first line never changes it.
  if (readSetting(bytes + "\r\n7\r\n") != value && bytes.find('\n') != std::string::npos) {
    std::abort();
  }
  return 0;
}
