// Turns the bytes a terminal sends into the game's keys: characters as
// themselves (Enter 13, Backspace 8, Esc 27, Tab 9), a typed letter outside
// ASCII as its code page 437 byte, and every key without a character as the
// PC's two-character key (0, scan code): arrows, Home ... Delete, F1-F12 with
// Shift, Ctrl or Alt, and Alt with a letter, digit or sign.
//
// The bytes are decoded here rather than by curses' keypad tables, which
// differ from TERM to TERM (some lack the keypad, some lack F11, none knows
// Alt or a sequence it was not told about). One decoder knows the sequences
// of every terminal we claim (xterm and its kin, tmux, screen, rxvt and the
// Linux console) in both cursor and keypad modes, so a key means the same
// under every TERM:
// - the numeric keypad in application mode (ESC O p..y) gives its digits and
//   signs, as the PC's keypad with NumLock on;
// - ESC followed by a key is that key with Alt;
// - a sequence the decoder does not know is consumed whole and gives one key
//   that is not a character (0, 0), so it still ends a wait for any key;
//   strings (OSC, DCS, APC, PM, SOS) and mouse reports give nothing;
// - a bracketed paste gives only its printable characters;
// - a character code page 437 cannot show, or a byte that is no character
//   at all, is a key that is not a character.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace zarn {

// The two-character key of a key that the PC has no code for.
inline Key otherKey() { return scanKey(0); }

class KeyDecoder {
 public:
  // What bytes 128..255 mean in a locale that is not UTF-8 (0 for nothing).
  using HighBytes = std::array<char32_t, 128>;

  // The most bytes held between two feeds: longer than any key sequence or
  // reply we could meet. A sequence that runs longer without its end is
  // overlong: its rest is passed over, holding nothing, and it gives one key
  // that is not a character (a string gives nothing). However its bytes are
  // cut into feeds, they give the same keys.
  static constexpr size_t kMaxHeld = 4096;
  // What the rest of an overlong sequence is being passed over for.
  enum class Skip { None, Csi, Ss3, String, Osc };

  // A decoder for a UTF-8 terminal.
  KeyDecoder() = default;
  // A decoder for a terminal of one byte a character.
  explicit KeyDecoder(const HighBytes& high) : high_(high) {}

  // Appends the keys that `bytes` complete to `keys`, oldest first. The
  // start of a sequence at the end stays pending until more bytes come or
  // timeOut() is called.
  void feed(std::string_view bytes, std::vector<Key>& keys);
  // True while bytes of an unfinished sequence (or a paste) are held.
  bool pending() const { return !held_.empty() || in_paste_ || skip_ != Skip::None; }
  // Bytes held now; never more than kMaxHeld once feed() returns.
  size_t heldBytes() const { return held_.size(); }
  // No more bytes came in time: what is held is decoded as it stands (a
  // lone ESC is Esc, ESC and one letter is Alt with it) and a paste that
  // never ended ends.
  void timeOut(std::vector<Key>& keys);

 private:
  void decode(bool final, std::vector<Key>& keys);
  bool passOver(size_t& at, bool final, std::vector<Key>& keys);
  void emit(Key key, std::vector<Key>& keys) const;

  std::optional<HighBytes> high_;
  std::string held_;
  bool in_paste_ = false;
  Skip skip_ = Skip::None;
};

}  // namespace zarn
