// How the check reads the words of a bank's texts: letters, case and words
// in the screen's bytes (code page 437, whose accented letters count as
// letters), English stop words and plurals. The give-away rules build on
// these; they read English.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The classes and cases of every byte, for the functions below (which the
// check calls for every byte of a bank, so they are inline).
struct ByteClasses {
  bool letter[256];
  bool upper[256];
  unsigned char lower[256];
  unsigned char to_upper[256];
};
extern const ByteClasses kByteClasses;

// Letters are ASCII's and code page 437's accented ones (Ç to Ñ, and ß);
// digits are ASCII's.
inline bool isLetterByte(unsigned char c) { return kByteClasses.letter[c]; }
inline bool isUpperByte(unsigned char c) { return kByteClasses.upper[c]; }
inline bool isDigitByte(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isAlnumByte(unsigned char c) { return isLetterByte(c) || isDigitByte(c); }
// The lower-case form of a letter (É gives é); any other byte unchanged.
inline unsigned char lowerByte(unsigned char c) { return kByteClasses.lower[c]; }
inline unsigned char upperByte(unsigned char c) { return kByteClasses.to_upper[c]; }
std::string lowerText(std::string_view text);

// One word of a text as written: a run of letters, digits and inner
// apostrophes (a trailing apostrophe is cut).
struct RawWord {
  std::string_view text;
  size_t offset = 0;  // of its first byte in the text
  // It follows a mark other than a blank (or opens the text): "Studios,
  // Hollin" holds two names, not one.
  bool broken = false;
};
std::vector<RawWord> rawWords(std::string_view text);
// The same into *out, replacing what it held.
void rawWordsInto(std::string_view text, std::vector<RawWord>* out);

// A word as the checks compare it: lower case, possessive and plural cut
// ("Lamplighters'" and "lamplighter", "marshes" and "marsh" meet).
std::string stemWord(std::string_view word);
// The same into *out (its room kept, for a caller that stems many words).
void stemWordInto(std::string_view word, std::string* out);

// Words too common to point at anything ("the", "of", "which"), as stems.
bool isStopWord(std::string_view stem);

// Words that any text is full of, too general to tie two texts together
// ("appear", "ever", "back"), as stems; the stop words are among them.
bool isGenericWord(std::string_view stem);

// The groups of words that call each other up by meaning ("voice" and
// "whisper", "smuggler" and "hook", "only" and "alone"), as numbers: those
// the stem belongs to (each below 64), none for most words. A small list of
// common English, not a thesaurus: it finds the echoes a quiz player hears.
std::vector<int> meaningGroupsOf(std::string_view stem);

// A stem without an "-ed" or "-ing" ending and a final "e" ("filmed" and
// "film", "raised" and "raise" meet), for telling the same word in two texts.
std::string rootOf(std::string_view stem);

// Whether a row that ends on this word (lower case) breaks a phrase in two:
// articles, prepositions, possessives and the like bind to the next word.
bool isBindingWord(std::string_view lower_word);

// Titles that go before a name ("Sister Ashe", "Captain Sorrow"), as stems.
bool isHonorific(std::string_view stem);

// A whole text in double quotes, with none inside: how a title is written.
bool isQuotedTitle(std::string_view text);

// The value of an answer that is a count or a year ("Twelve", "5,000",
// "1980"), or -1 for any other answer.
long numberValue(std::string_view answer);

// Runs of underscores (the gaps of a fill-in question), by length.
std::vector<size_t> underscoreRuns(std::string_view text);

}  // namespace zarn
