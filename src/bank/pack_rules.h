// The rules over a whole bank: the errors that need more than one text (an
// answer given twice, a question asked twice) and the warnings about what
// gives an answer away to a player who has played a few games. Every rule
// is named in finding.h; docs/pack-format.md says what each one looks for.
//
// The give-away rules read English: words are stemmed ("lamplighters'"
// meets "lamplighter"), common words are passed over, words alike in
// meaning call each other up ("voice" and "whisper", text_words.h), and a
// name is a run of capitalised words that the bank (and its guide) never
// writes in lower case. A story title is an answer wholly in double quotes.
#pragma once

#include <cstddef>
#include <string_view>

#include "bank/finding.h"
#include "bank/pack_text.h"
#include "bank/question_bank.h"

namespace zarn {

struct RuleOptions {
  // The text the bank is drawn from, if there is one (UTF-8; for the
  // built-in bank its series guide). Its spelling also tells names from
  // words, and the names it gives count as known: only with a guide can the
  // check tell a made-up name of a wrong answer from a known one, so the
  // rules borrowed-name and reused-name run only with one.
  std::string_view guide;
};

// How often a word or character must show in one kind of answer, and never
// in the other, to be one a player learns: in this many entries, and in at
// least one entry in kLearnedShare (so that a game of 100 questions meets
// it a few times).
inline constexpr int kRightOnlyEntries = 3;
inline constexpr int kWrongOnlyEntries = 5;
inline constexpr int kLearnedShare = 30;

// A name offered among the wrong answers of this many entries (and of one
// entry in kNeverRightShare), and right in none, is one a player learns to
// pass over: names stand out, so fewer meetings than a word's are enough.
inline constexpr int kNeverRightEntries = 2;
inline constexpr int kNeverRightShare = 50;

// An opening of three letters that the invented names in wrong answers of
// this many entries share (and of one entry in kNeverRightShare), and no
// name of a right answer, is learned as a word is: "Orr-", never right.
inline constexpr int kOpeningEntries = 3;

// A word of a question that at most this many entries show (itself
// included) is one a player links to the entry when he meets it again; a
// word of its right answer ties it only if at most one entry in
// kTieAnswerShare shows it ("water" in a pack about the weather ties
// nothing).
inline constexpr size_t kTieSpread = 4;
inline constexpr size_t kTieAnswerShare = 5;

// Every gap of a fill-in question is this many underscores, whatever it
// hides, so that its length tells nothing.
inline constexpr size_t kGapLength = 6;

// Adds to `findings` what the rules find in `bank`, each at its place in
// `places` (from parsePack, or from writePack for a bank made in memory);
// nothing when `places` does not match the bank. The texts are looked up
// by index rather than compared pair by pair, so 10,000 entries take tens
// of milliseconds (bench/pack_check.cc); a message is made only for a
// finding that is kept.
void checkRules(const QuestionBank& bank, const PackPlaces& places, const RuleOptions& options,
                Findings& findings);

}  // namespace zarn
