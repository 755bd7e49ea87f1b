#include "console/terminal/terminal_keys.h"

#include <curses.h>

#include "console/cp437.h"

namespace zarn {
namespace {

std::optional<Key> decodeKeyCode(unsigned code) {
  if (code >= static_cast<unsigned>(KEY_F(1)) && code <= static_cast<unsigned>(KEY_F(10))) {
    return scanKey(scan::kF1 + static_cast<int>(code - KEY_F(1)));
  }
  switch (code) {
    case KEY_UP:
      return scanKey(scan::kUp);
    case KEY_DOWN:
      return scanKey(scan::kDown);
    case KEY_LEFT:
      return scanKey(scan::kLeft);
    case KEY_RIGHT:
      return scanKey(scan::kRight);
    // The keypad's corners are the same keys on a PC; some terminals send
    // Find and Select for Home and End.
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return scanKey(scan::kHome);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return scanKey(scan::kEnd);
    case KEY_PPAGE:
    case KEY_A3:
      return scanKey(scan::kPageUp);
    case KEY_NPAGE:
    case KEY_C3:
      return scanKey(scan::kPageDown);
    case KEY_IC:
      return scanKey(scan::kInsert);
    case KEY_DC:
      return scanKey(scan::kDelete);
    case KEY_BTAB:
      return scanKey(15);  // Shift-Tab
    case KEY_BACKSPACE:
      return Key(1, '\b');
    case KEY_ENTER:
      return Key(1, '\r');
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Key> decodeKey(bool is_key_code, unsigned value) {
  if (is_key_code) return decodeKeyCode(value);
  switch (value) {
    case '\n':
    case '\r':
      return Key(1, '\r');
    case 8:
    case 127:
      return Key(1, '\b');
    case 0:
      return scanKey(3);  // Ctrl-@, as the PC reports it
    default:
      break;
  }
  if (value < 0x80) return Key(1, static_cast<char>(value));
  std::optional<unsigned char> byte = unicodeToCp437(static_cast<char32_t>(value));
  if (!byte) return std::nullopt;
  return Key(1, static_cast<char>(*byte));
}

}  // namespace zarn
