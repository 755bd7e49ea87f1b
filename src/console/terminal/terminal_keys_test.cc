#include "console/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace zarn {
namespace {

struct KeyCase {
  bool is_code;
  unsigned value;
  std::optional<Key> expected;
};

TEST(TerminalKeysTest, DecodesToTheGameKeys) {
  const KeyCase cases[] = {
      // Characters as themselves, whatever the terminal sends for Enter and
      // Backspace.
      {false, 'a', Key("a")},
      {false, 'Q', Key("Q")},
      {false, ' ', Key(" ")},
      {false, '\r', Key("\r")},
      {false, '\n', Key("\r")},
      {true, KEY_ENTER, Key("\r")},
      {false, 8, Key("\b")},
      {false, 127, Key("\b")},
      {true, KEY_BACKSPACE, Key("\b")},
      {false, 27, Key("\x1b")},
      {false, '\t', Key("\t")},
      {false, 3, Key("\x03")},  // Ctrl-C as a byte: only reaches us with ISIG off
      {false, 0, scanKey(3)},
      // Keys without a character: 0 and the PC scan code.
      {true, KEY_UP, scanKey(72)},
      {true, KEY_LEFT, scanKey(75)},
      {true, KEY_RIGHT, scanKey(77)},
      {true, KEY_DOWN, scanKey(80)},
      {true, KEY_HOME, scanKey(71)},
      {true, KEY_FIND, scanKey(71)},
      {true, KEY_END, scanKey(79)},
      {true, KEY_SELECT, scanKey(79)},
      {true, KEY_PPAGE, scanKey(73)},
      {true, KEY_NPAGE, scanKey(81)},
      {true, KEY_IC, scanKey(82)},
      {true, KEY_DC, scanKey(83)},
      {true, KEY_A1, scanKey(71)},
      {true, KEY_C3, scanKey(81)},
      {true, static_cast<unsigned>(KEY_F(1)), scanKey(59)},
      {true, static_cast<unsigned>(KEY_F(5)), scanKey(63)},
      {true, static_cast<unsigned>(KEY_F(10)), scanKey(68)},
      // Letters beyond ASCII become their code page 437 byte, or nothing.
      {false, 0x00E9, Key("\x82")},   // é
      {false, 0x00C4, Key("\x8E")},   // Ä
      {false, 0x00DF, Key("\xE1")},   // ß
      {false, 0x263A, Key("\x01")},   // ☺
      {false, 0x20AC, std::nullopt},  // € has no byte
      {false, 0x4E2D, std::nullopt},
      // Keys the game has no use for.
      {true, KEY_RESIZE, std::nullopt},
      {true, KEY_MOUSE, std::nullopt},
      {true, static_cast<unsigned>(KEY_F(11)), std::nullopt},
      {true, static_cast<unsigned>(KEY_F(12)), std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.is_code ? "code " : "char ") << c.value);
    EXPECT_EQ(decodeKey(c.is_code, c.value), c.expected);
  }
}

}  // namespace
}  // namespace zarn
