// The whole program, headless: each data file is the real one, missing, a
// folder, a FIFO or device, read-only, or bytes of the input; the disk may
// fail; then a timed key script. The program must end by the error screen,
// a quit, or the end of the script, and never with anything else.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/data_files.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "console/keys.h"
#include "shell/program.h"

namespace {

using zarn::kDataFiles;

const std::map<std::string, std::string>& realFiles() {
  static const auto* files = [] {
    auto* read = new std::map<std::string, std::string>;
    for (const char* name : kDataFiles) {
      std::ifstream in(std::string(ZARN_GAME_DIR) + "/" + name, std::ios::binary);
      (*read)[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return read;
  }();
  return *files;
}

// The keys that lead somewhere, and a few that should lead nowhere.
zarn::Key keyFor(uint8_t b) {
  static const char kChars[] =
      " pPiIhHqQ1234\r\b\x1b"
      "AZaz09,\"";
  constexpr size_t kCharCount = sizeof kChars - 1;
  static const int kScans[] = {zarn::scan::kUp, zarn::scan::kDown, zarn::scan::kLeft,
                               zarn::scan::kRight, 59 /* F1 */};
  if (b < kCharCount * 6) return zarn::Key(1, kChars[b % kCharCount]);
  if (b < 250) return zarn::scanKey(kScans[b % std::size(kScans)]);
  return zarn::Key(1, static_cast<char>(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  zarn::MemoryFileSystem files;
  for (const char* name : kDataFiles) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0:
        files.files[name] = realFiles().at(name);
        break;
      case 1:
        break;  // missing
      case 2:
        files.folders.insert(name);
        break;
      case 3:
        files.special.insert(name);
        break;
      case 4:
        files.files[name] = realFiles().at(name);
        files.read_only.insert(name);
        break;
      default:
        files.files[name] = in.ConsumeRandomLengthString(8192);
        break;
    }
  }
  const int faults[] = {0, 0, 0, ENOSPC, EROFS, EACCES, EMFILE, EIO};
  files.replace_error = faults[in.ConsumeIntegralInRange<size_t>(0, std::size(faults) - 1)];
  if (in.ConsumeBool()) files.lock_error = EAGAIN;

  zarn::HeadlessPlatform platform;
  platform.setTimeLimit(3600);
  double at = 0;
  while (in.remaining_bytes() > 0) {
    at += in.ConsumeIntegralInRange<int>(0, 60) * 0.25;
    platform.press(at, keyFor(in.ConsumeIntegral<uint8_t>()));
  }
  try {
    if (zarn::runProgram(platform, files) != 0) std::abort();
  } catch (const zarn::ScriptEnded&) {
  }
  return 0;
}
