// The key decoder: any bytes, decoded whole and again cut into feeds at
// places the input itself chooses, in a UTF-8 terminal and in one of a byte
// a character. The keys are the same however the bytes were cut, every key
// is one character or a 0 and a scan code, and the decoder never holds more
// than its bound between two feeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/terminal/terminal_keys.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void decodeBothWays(const zarn::KeyDecoder& fresh, std::string_view cuts, std::string_view bytes) {
  zarn::KeyDecoder whole = fresh;
  std::vector<zarn::Key> expected;
  whole.feed(bytes, expected);
  check(whole.heldBytes() <= zarn::KeyDecoder::kMaxHeld);
  whole.timeOut(expected);
  check(!whole.pending());

  zarn::KeyDecoder cut = fresh;
  std::vector<zarn::Key> keys;
  size_t at = 0;
  for (size_t i = 0; at < bytes.size(); ++i) {
    // Each cut byte gives the length of the next feed (0 feeds nothing);
    // once they run out, the rest goes in one feed.
    size_t n = i < cuts.size() ? static_cast<unsigned char>(cuts[i]) : bytes.size() - at;
    n = std::min(n, bytes.size() - at);
    cut.feed(bytes.substr(at, n), keys);
    check(cut.heldBytes() <= zarn::KeyDecoder::kMaxHeld);
    at += n;
  }
  cut.timeOut(keys);
  check(keys == expected);
  for (const zarn::Key& key : keys) {
    check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first byte says how many of the next ones are cut lengths.
  size_t cut_count = input.empty() ? 0 : std::min<size_t>(input[0] & 0x3F, input.size() - 1);
  std::string_view cuts = input.substr(input.empty() ? 0 : 1, cut_count);
  std::string_view bytes = input.substr(std::min(input.size(), 1 + cut_count));

  decodeBothWays(zarn::KeyDecoder(), cuts, bytes);
  zarn::KeyDecoder::HighBytes latin1{};
  for (int b = 0xA0; b < 0x100; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
  decodeBothWays(zarn::KeyDecoder(latin1), cuts, bytes);
  return 0;
}
