// The Open Trivia DB import: any bytes as an API response (import_checks.h
// says what every import must hold to).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::fuzz::checkImport(std::string_view(reinterpret_cast<const char*>(data), size),
                          zarn::ImportKind::OpenTriviaDb);
  return 0;
}
