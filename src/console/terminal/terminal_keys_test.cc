#include "console/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace zarn {
namespace {

using Keys = std::vector<Key>;

Key k(int scan) { return scanKey(scan); }

std::string show(const Keys& keys) {
  std::string out;
  for (const Key& key : keys) {
    int scan = scanCodeOf(key);
    out += scan >= 0 ? "0+" + std::to_string(scan)
                     : std::to_string(static_cast<unsigned char>(key[0]));
    out += ' ';
  }
  return out;
}

// All at once, then again one byte at a time: a sequence split between two
// reads decodes the same.
Keys decodeWhole(std::string_view bytes) {
  KeyDecoder d;
  Keys keys;
  d.feed(bytes, keys);
  d.timeOut(keys);
  return keys;
}

Keys decodeByteByByte(std::string_view bytes) {
  KeyDecoder d;
  Keys keys;
  for (char c : bytes) d.feed(std::string_view(&c, 1), keys);
  d.timeOut(keys);
  return keys;
}

struct Case {
  const char* what;
  std::string bytes;
  Keys expected;
};

TEST(KeyDecoderTest, DecodesEveryTerminalsSequences) {
  const Case cases[] = {
      // Characters as themselves, whatever the terminal sends for Enter and
      // Backspace.
      {"letters", "aQ ", {"a", "Q", " "}},
      {"Enter", "\r\n", {"\r", "\r"}},
      {"Backspace", std::string("\x08\x7f"), {"\b", "\b"}},
      {"Tab, Ctrl-C", "\t\x03", {"\t", "\x03"}},
      {"Ctrl-@", std::string(1, '\0'), {k(3)}},
      {"UTF-8 letters as code page 437",
       "\xC3\xA9\xC3\x84\xC3\x9F\xE2\x98\xBA",
       {"\x82", "\x8E", "\xE1", "\x01"}},
      {"no code page 437 glyph: a key, not a character", "\xE2\x82\xAC\xE4\xB8\xAD", {k(0), k(0)}},
      {"malformed UTF-8: a key, not a character",
       "\xC3x\xFF"
       "y",
       {k(0), "x", k(0), "y"}},
      {"an overlong form is no character", "\xC0\x9B", {k(0), k(0)}},
      // Arrows and the cursor block, normal and application cursor mode,
      // in every terminal's spelling.
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {k(72), k(80), k(77), k(75)}},
      {"arrows, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {k(72), k(80), k(77), k(75)}},
      {"Home End xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {k(71), k(79), k(71), k(79)}},
      {"Home End tmux, Linux", "\x1b[1~\x1b[4~", {k(71), k(79)}},
      {"Home End rxvt", "\x1b[7~\x1b[8~", {k(71), k(79)}},
      {"Insert Delete PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {k(82), k(83), k(73), k(81)}},
      {"keypad 5 without NumLock", "\x1b[E\x1bOE\x1b[G", {k(76), k(76), k(76)}},
      {"Shift-Tab", "\x1b[Z", {k(15)}},
      // Modifiers: Shift is the plain key, Ctrl and Alt their PC codes.
      {"Shift arrows", "\x1b[1;2A\x1b[1;2D\x1b[a", {k(72), k(75), k(72)}},
      {"Ctrl arrows",
       "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D\x1bOd",
       {k(141), k(145), k(116), k(115), k(115)}},
      {"Alt arrows", "\x1b[1;3A\x1b[1;3D", {k(152), k(155)}},
      {"Ctrl Home End PgUp PgDn",
       "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       {k(119), k(117), k(132), k(118)}},
      {"Ctrl Insert Delete, rxvt", "\x1b[2^\x1b[3^", {k(146), k(147)}},
      {"Shift Delete, rxvt", "\x1b[3$", {k(83)}},
      // Function keys.
      {"F1-F4 xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {k(59), k(60), k(61), k(62)}},
      {"F1-F5 Linux", "\x1b[[A\x1b[[B\x1b[[E", {k(59), k(60), k(63)}},
      {"F1-F5 rxvt", "\x1b[11~\x1b[15~", {k(59), k(63)}},
      {"F5-F12", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {k(63), k(64), k(68), k(133), k(134)}},
      {"Shift F1 F5 F10 F12 xterm",
       "\x1b[1;2P\x1b[15;2~\x1b[21;2~\x1b[24;2~",
       {k(84), k(88), k(93), k(136)}},
      {"Shift F1 old xterm", "\x1bO2P", {k(84)}},
      {"Shift F3 F10 rxvt, Linux", "\x1b[25~\x1b[34~", {k(86), k(93)}},
      {"Ctrl F1 F10 F11", "\x1b[1;5P\x1b[21;5~\x1b[23;5~", {k(94), k(103), k(137)}},
      {"Alt F1 F10 F12", "\x1b[1;3P\x1b[21;3~\x1b[24;3~", {k(104), k(113), k(140)}},
      // The keypad in application mode: digits and signs, NumLock on.
      {"keypad digits", "\x1bOq\x1bOr\x1bOs\x1bOt\x1bOp\x1bOy", {"1", "2", "3", "4", "0", "9"}},
      {"keypad signs", "\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn\x1bOM", {"+", "-", "*", "/", ".", "\r"}},
      // Alt with a key: the PC's two-character key.
      {"Alt letters",
       "\x1bq\x1bQ\x1bp\x1bi\x1bh\x1bm\x1b"
       "a\x1bz",
       {k(16), k(16), k(25), k(23), k(35), k(50), k(30), k(44)}},
      {"Alt digits and signs",
       "\x1b"
       "1\x1b"
       "0\x1b!\x1b-\x1b=\x1b/",
       {k(120), k(129), k(120), k(130), k(131), k(53)}},
      {"Alt Enter Backspace Tab Space", "\x1b\r\x1b\x7f\x1b\t\x1b ", {k(28), k(14), k(165), " "}},
      {"Alt with a letter beyond ASCII", "\x1b\xC3\xA9", {k(0)}},
      {"Alt P alone", "\x1bP", {k(25)}},
      {"Alt P, Alt ], then a key",
       "\x1bP\x1b]\x1b"
       "1",
       {k(25), k(27), k(120)}},
      {"Alt [ alone", "\x1b[", {k(26)}},
      {"Alt O alone", "\x1bO", {k(24)}},
      {"Esc alone, twice", "\x1b\x1b", {"\x1b", "\x1b"}},
      {"Esc, then Alt-X", "\x1b\x1bx", {"\x1b", k(45)}},
      {"Esc, then keys with sequences", "\x1b\x1bOP\x1b\x1b[A", {"\x1b", k(59), "\x1b", k(72)}},
      // What the decoder does not know goes whole: one key at most.
      {"unknown CSI", "\x1b[99~x\x1b[1;2;3;4zy", {k(0), "x", k(0), "y"}},
      {"private CSI", "\x1b[?1;2cz", {k(0), "z"}},
      {"CSI u and modifyOtherKeys", "\x1b[97;3u\x1b[27;5;98~\x1b[27;1;99~", {k(30), "\x02", "c"}},
      {"unknown SS3", "\x1bOzq", {k(0), "q"}},
      {"focus reports", "\x1b[I\x1b[Oa", {"a"}},
      {"mouse X10", "\x1b[M !!b", {"b"}},
      {"mouse SGR", "\x1b[<0;10;5M\x1b[<0;10;5mc", {"c"}},
      {"OSC with BEL and with ST", "\x1b]11;rgb:0/0/0\x07\x1b]0;x\x1b\\d", {"d"}},
      {"DCS", "\x1bP1$r0m\x1b\\e", {"e"}},
      {"a CSI cut off by a control",
       "\x1b[1;\x03"
       "f",
       {"\x03", "f"}},
      // A paste gives its printable characters only.
      {"bracketed paste",
       "A\x1b[200~B\xC3\xA9\r\n\t\x1b[AC\x1b[201~D",
       {"A", "B", "\x82", "C", "D"}},
      {"stray paste end", "\x1b[201~x", {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(show(decodeWhole(c.bytes)), show(c.expected));
    EXPECT_EQ(show(decodeByteByByte(c.bytes)), show(c.expected));
  }
}

// The bug this decoder fixes: a paste and a mouse report during name entry
// left their tails as text.
TEST(KeyDecoderTest, UnknownSequencesLeaveNoTail) {
  EXPECT_EQ(show(decodeWhole("AB\x1b[200~P\x1b[201~\x1b[<0;1;1M")), show({"A", "B", "P"}));
}

TEST(KeyDecoderTest, HoldsAnUnfinishedSequenceUntilItEndsOrTimesOut) {
  KeyDecoder d;
  Keys keys;
  d.feed("x\x1b", keys);
  EXPECT_EQ(show(keys), show({"x"}));
  EXPECT_TRUE(d.pending());
  d.feed("[1;5", keys);
  EXPECT_TRUE(d.pending());
  d.feed("A", keys);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(show(keys), show({"x", k(141)}));

  // An unfinished CSI that times out is one key, not its tail as text.
  keys.clear();
  d.feed("\x1b[1;", keys);
  d.timeOut(keys);
  d.feed("5", keys);
  EXPECT_EQ(show(keys), show({k(0), "5"}));

  // A paste that never ends ends at the time-out.
  keys.clear();
  d.feed("\x1b[200~ab", keys);
  EXPECT_TRUE(d.pending());
  d.timeOut(keys);
  EXPECT_FALSE(d.pending());
  d.feed("\r", keys);
  EXPECT_EQ(show(keys), show({"a", "b", "\r"}));

  // An endless string is not held whole, and still ends.
  keys.clear();
  d.feed("\x1b]", keys);
  for (int i = 0; i < 1000; ++i) d.feed("0123456789", keys);
  d.feed("\x07z", keys);
  EXPECT_EQ(show(keys), show({"z"}));

  // So is an endless parameter list, which gives one key that is no
  // character, the same however its bytes came.
  keys.clear();
  std::string endless = "\x1b[1;5";
  d.feed(endless, keys);
  for (int i = 0; i < 1000; ++i) {
    d.feed("0123456789", keys);
    endless += "0123456789";
    ASSERT_LE(d.heldBytes(), KeyDecoder::kMaxHeld);
  }
  d.feed("Ab", keys);
  endless += "Ab";
  EXPECT_EQ(show(keys), show({otherKey(), "b"}));
  EXPECT_EQ(show(decodeWhole(endless)), show(keys));
}

// Whatever the bytes and however the reads cut them, the keys are the same,
// and every key is one character or two.
TEST(KeyDecoderTest, AnyBytesCutAnywhereGiveTheSameKeys) {
  std::mt19937 rng(14);
  // Mostly the bytes sequences are made of, so that many of them form.
  const std::string alphabet = "\x1b\x1b\x1b[[O];P~~;;12345AaqZ\x07\\\xC3\xA9\xE2\x82\r";
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
      bytes += rng() % 4 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    }
    KeyDecoder whole;
    Keys expected;
    whole.feed(bytes, expected);
    KeyDecoder cut;
    Keys keys;
    for (size_t at = 0; at < bytes.size();) {
      size_t n = std::min<size_t>(1 + rng() % 7, bytes.size() - at);
      cut.feed(std::string_view(bytes).substr(at, n), keys);
      at += n;
    }
    ASSERT_EQ(show(keys), show(expected)) << round;
    whole.timeOut(expected);
    for (const Key& key : expected) {
      EXPECT_TRUE(key.size() == 1 || (key.size() == 2 && key[0] == '\0')) << round;
    }
  }
}

TEST(KeyDecoderTest, ASingleByteLocaleUsesItsTable) {
  KeyDecoder::HighBytes latin1{};
  for (int b = 0xA0; b < 0x100; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
  KeyDecoder d(latin1);
  Keys keys;
  d.feed("\xE9\x80\x1b\xE9", keys);  // é, no character, Alt-é
  d.timeOut(keys);
  EXPECT_EQ(show(keys), show({"\x82", k(0), k(0)}));
}

}  // namespace
}  // namespace zarn
