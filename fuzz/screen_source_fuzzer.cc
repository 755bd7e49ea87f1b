// scrtool's source format: what parses formats to the canonical text, which
// parses to the same cells (unless bytes 0 and 255 were blanked) and formats
// to itself; the image file built from it decodes to those cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "screen_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zarn::ScreenCells cells;
  zarn::SourceError error;
  if (!zarn::parseScreenSource(text, "fuzz", &cells, &error)) {
    if (error.describe().empty()) std::abort();
    return 0;
  }
  bool lossy = false;
  const std::string canonical = zarn::formatScreenSource(cells, &lossy);
  zarn::ScreenCells again;
  if (!zarn::parseScreenSource(canonical, "canonical", &again, &error)) std::abort();
  if (!lossy && again != cells) std::abort();
  if (zarn::formatScreenSource(again) != canonical) std::abort();
  zarn::ScreenCells decoded;
  std::string image_error;
  if (!zarn::decodeScreenImage(zarn::encodeScreenImage(cells), &decoded, &image_error)) {
    std::abort();
  }
  if (decoded != cells) std::abort();
  return 0;
}
