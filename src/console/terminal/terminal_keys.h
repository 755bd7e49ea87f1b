// Turns what curses' get_wch() reads into the game's keys: characters as
// themselves (Enter 13, Backspace 8, Esc 27, Tab 9), keys without a
// character as 0 + their PC scan code, and a typed letter outside ASCII as
// its code page 437 byte.
#pragma once

#include <optional>

#include "console/keys.h"

namespace zarn {

// `value` is a curses key code (KEY_UP, KEY_F(1), ...) when `is_key_code`
// (get_wch returned KEY_CODE_YES), else a character. nullopt for what the
// game has no key for: KEY_RESIZE, the mouse, unknown codes, characters that
// code page 437 cannot show.
std::optional<Key> decodeKey(bool is_key_code, unsigned value);

}  // namespace zarn
