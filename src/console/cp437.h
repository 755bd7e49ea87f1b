// The one table between the PC's code page 437 and Unicode, and the UTF-8
// helpers built on it. Everything that shows a byte on a terminal, or turns
// typed or edited text back into bytes, goes through here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zarn {

// The glyph of a screen byte. Bytes 1-31 and 127 are the PC's pictures
// (smiley, hearts, arrows, house); 0 and 255 are blanks (U+0020).
char32_t cp437ToUnicode(unsigned char byte);

// The byte that shows `cp`, or nullopt when code page 437 has no such glyph.
// A space gives 32, never 0 or 255.
std::optional<unsigned char> unicodeToCp437(char32_t cp);

// Appends `cp` to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// Every byte of `bytes` as its glyph, in UTF-8.
std::string cp437ToUtf8(std::string_view bytes);

// Decodes one UTF-8 character at *pos and moves *pos past it; nullopt (and
// *pos unchanged) on a malformed or truncated sequence.
std::optional<char32_t> decodeUtf8(std::string_view text, size_t* pos);

// The bytes of UTF-8 `text`, or nullopt if a character is malformed or has no
// code page 437 glyph.
std::optional<std::string> utf8ToCp437(std::string_view text);

}  // namespace zarn
