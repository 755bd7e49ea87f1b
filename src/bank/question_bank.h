// The questions a game draws from: the 100 built-in ones, or a pack of the
// player's. The built-in text lives in questions.txt beside this file, a
// pack itself (pack_text.h), and is compiled into the program, so filling
// the bank reads no file and cannot fail.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace zarn {

// The texts are the screen's bytes (code page 437), each one row of the board.
struct QuestionEntry {
  std::string category_heading;                  // shown above the question
  std::array<std::string, 2> question_lines;     // line 2 may be empty
  std::array<std::string, 4> answers;            // answer 1 is the correct one
  std::array<std::string, 2> explanation_lines;  // either may be empty
};

// How many bytes each text may have: what its place on the board shows whole
// and the game's own prints blank again. The heading rests centred on row 6,
// where the miss banners (columns 16 to 57) must cover it; question and
// explanation lines are centred between the frame's sides, which the
// clearing of the play area (columns 2 to 78) reaches; an answer starts in
// column 9, after its label.
inline constexpr size_t kHeadingWidth = 37;
inline constexpr size_t kQuestionWidth = 77;
inline constexpr size_t kAnswerWidth = 70;
inline constexpr size_t kExplanationWidth = 77;

// A bank holds from 1 to this many entries; a game asks at most
// kQuestionsPerGame of them.
inline constexpr int kMostEntries = 10000;
inline constexpr int kQuestionsPerGame = 100;

// What a bank says of itself. Its texts are UTF-8.
struct BankHeader {
  // Stays the same across a pack's editions; it names the pack's high-score
  // table. Lower-case letters, digits and hyphens.
  std::string id;
  std::string title;
  std::string author;
  std::string licence;
  std::string description;  // optional
  std::string language;     // optional: a language tag such as "en"
};

struct QuestionBank {
  BankHeader header;
  // entries[0] is entry 1.
  std::vector<QuestionEntry> entries;

  int size() const { return static_cast<int>(entries.size()); }
  // Entry n, for n from 1 to size() (anything else is a programming error,
  // caught by an assertion in debug builds).
  const QuestionEntry& entry(int n) const;
};

// Sets the header and all 100 entries, in number order, from the built-in
// text, replacing what `bank` held.
void fillQuestionBank(QuestionBank& bank);

}  // namespace zarn
