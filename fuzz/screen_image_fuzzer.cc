// Screen images: the console's loader against scrtool's decoder. Both take
// or refuse the same files, and put the same cells on a blank screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/data_files.h"
#include "console/console.h"
#include "console/error_codes.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "screen_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zarn::ScreenCells decoded;
  std::string error;
  const bool decoder_took_it = zarn::decodeScreenImage(bytes, &decoded, &error);

  zarn::HeadlessPlatform platform;
  zarn::MemoryFileSystem files;
  files.files[zarn::kColorTitleImage] = bytes;
  zarn::Console console(platform, files);
  bool console_took_it = true;
  try {
    console.loadScreenImage(zarn::kColorTitleImage);
  } catch (const zarn::ConsoleError& e) {
    if (e.code != zarn::kBadFileMode) std::abort();
    console_took_it = false;
  }
  if (console_took_it != decoder_took_it) std::abort();
  if (console_took_it && console.screen().cells() != decoded) std::abort();
  // Never more than the header and the bytes it announces.
  if (files.bytes_read > 7 + 65535) std::abort();
  return 0;
}
