// The character set the terminal's glyphs are written in, chosen before
// curses starts.
#pragma once

#include <string>

namespace zarn {

// Sets the character-type locale from the environment, as
// setlocale(LC_CTYPE, "") does, with one exception taken from Python
// (PEP 538): where that gives the plain C or POSIX locale and LC_ALL is
// not set, the first of C.UTF-8, C.utf8 and UTF-8 that the system has is
// used instead. A fresh system with LANG unset then shows the PC's glyphs
// as themselves, while a player who wants the line-drawing and ASCII
// fallback still has it with LC_ALL=C (or any locale of another character
// set). Returns the name of the locale in effect.
std::string setCharacterLocale();

}  // namespace zarn
