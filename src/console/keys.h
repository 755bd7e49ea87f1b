// Keys as the game reads them: one character for an ordinary key (Enter is
// 13, Backspace 8, Esc 27), or two characters, a 0 byte and the PC scan
// code, for a key without a character (arrows, function keys).
#pragma once

#include <string>

namespace zarn {

using Key = std::string;

namespace scan {
inline constexpr int kUp = 72;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kDown = 80;
inline constexpr int kHome = 71;
inline constexpr int kEnd = 79;
inline constexpr int kPageUp = 73;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;
inline constexpr int kF1 = 59;  // F1..F10 are 59..68
}  // namespace scan

// The two-character key of a scan code.
inline Key scanKey(int code) { return Key{'\0', static_cast<char>(code)}; }

// The scan code of a two-character key, or -1 for an ordinary key.
inline int scanCodeOf(const Key& key) {
  return key.size() == 2 && key[0] == '\0' ? static_cast<unsigned char>(key[1]) : -1;
}

}  // namespace zarn
