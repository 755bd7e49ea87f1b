// How an imported text becomes the screen's bytes: each character as code
// page 437 shows it or in its plain form, blanks collapsed, a long text
// broken into the board's two rows, a category made a heading. The
// importers (import.h) share it; it knows nothing of any source format.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// A character of the source text, by the offset of its first byte.
struct TextChar {
  size_t offset = 0;
  char32_t cp = 0;         // the character; for a malformed byte, the byte
  bool malformed = false;  // a byte that begins no UTF-8 character
};

struct ScreenText {
  // Code page 437 bytes: words separated by one blank, or by one '\n' where
  // the source broke the line; no blank at either end. Never byte 29 (it
  // moves the cursor) nor a control character.
  std::string bytes;
  // The characters given their plain form (’ as ', … as ..., an accented
  // letter the screen lacks as its letter, a soft hyphen as nothing), in
  // order. Blanks of any kind are not listed: they only collapse.
  std::vector<TextChar> replaced;
  // The characters that have no plain form, in order; empty when the whole
  // text can be shown. Left out of `bytes`.
  std::vector<TextChar> unshowable;
};

// `utf8` as the screen shows it. Any bytes are accepted; a byte that is not
// UTF-8 is unshowable.
ScreenText toScreenText(std::string_view utf8);

// The plain form `toScreenText` gives `cp` (UTF-8, possibly empty), or
// nullopt when the screen shows `cp` as it is or it has none.
std::optional<std::string_view> plainFormOf(char32_t cp);

// A character as a message shows it: "’" (U+2019), or U+0007 alone for a
// character that must not reach a terminal (controls, bidirectional marks).
std::string describeChar(const TextChar& c);

// `text` made safe to print in a message: valid UTF-8 without control or
// format characters (each written as <U+XXXX>, a stray byte as <0xNN>).
std::string printableText(std::string_view text);

// Splits screen text (as `toScreenText` makes it) into two rows of at most
// `width` bytes: row 2 is empty when the text fits one. When the text holds
// one '\n' and each side fits, the rows are those sides; otherwise the break
// falls at a blank, keeping the rows near one length, preferring the end of
// a phrase, and never leaving on row 1's end a word that binds to the next
// ("the", "of", "a") when another break fits. nullopt when no break fits.
std::optional<std::array<std::string, 2>> breakIntoRows(std::string_view text, size_t width);

// The text on one row: every '\n' made a blank.
std::string oneRow(std::string_view text);

struct Heading {
  std::string text;        // capitals, at most kHeadingWidth bytes; empty when none fits
  bool shortened = false;  // words were left off to fit
};

// A category (screen text) as a heading: in capitals (a capital the screen
// lacks becomes its plain letter: è gives E, ß gives SS), and when too wide,
// its part after a colon if that fits, else its first words that fit.
Heading headingFromCategory(std::string_view text);

// A pack id made from a title: lower-case ASCII letters and digits, words
// joined by single hyphens, at most 40 characters; "imported" when the title
// gives nothing.
std::string packIdFromTitle(std::string_view utf8_title);

}  // namespace zarn
