// The 100 built-in questions. The text lives in questions.txt beside this
// file and is compiled into the program, so filling the bank reads no file
// and cannot fail.
#pragma once

#include <array>
#include <string>

namespace zarn {

struct QuestionEntry {
  std::string category_heading;                  // capitals, 4..18 characters
  std::array<std::string, 2> question_lines;     // line 2 may be empty
  std::array<std::string, 4> answers;            // answer 1 is the correct one
  std::array<std::string, 2> explanation_lines;  // either may be empty
};

struct QuestionBank {
  // entries[0] is entry 1.
  std::array<QuestionEntry, 100> entries;

  // Entry n, for n from 1 to 100 (anything else is a programming error,
  // caught by an assertion in debug builds).
  const QuestionEntry& entry(int n) const;
};

// Sets all 100 entries, in number order, from the built-in text.
void fillQuestionBank(QuestionBank& bank);

}  // namespace zarn
