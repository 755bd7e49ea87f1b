// The plain data files the game ships with, made from readable sources.
#pragma once

#include <string>
#include <string_view>

#include "screen_source.h"

namespace zarn {

// The high-score table file from its source: ten rows, best first, each a
// line "NAME  SCORE" (the name up to 18 characters of code page 437, spaces
// inside it allowed; then the score, a whole number of 0 to 9999999, after
// the last blank). Lines that are empty or start with "#" are skipped. A
// name's outer blanks are dropped, since the game's reader drops leading
// ones; a line of only a score gives an empty name. Scores must not rise.
//
// The bytes: for each row its name, CR LF, the score as " 1250 ", CR LF;
// nothing after the last CR LF. Returns false with *error on a bad source.
bool buildHighScoreFile(std::string_view source, std::string_view file, std::string* bytes,
                        SourceError* error);

// A text file from its source: every line in code page 437, ending in CR LF.
bool buildTextFile(std::string_view source, std::string_view file, std::string* bytes,
                   SourceError* error);

}  // namespace zarn
