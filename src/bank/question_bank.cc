#include "bank/question_bank.h"

#include <cassert>
#include <cstddef>
#include <string_view>

namespace zarn {

// The bytes of questions.txt, generated at build time (a 0 byte follows them).
extern const char kQuestionText[];
extern const std::size_t kQuestionTextSize;

const QuestionEntry& QuestionBank::entry(int n) const {
  assert(n >= 1 && n <= static_cast<int>(entries.size()));
  return entries[static_cast<std::size_t>(n - 1)];
}

namespace {

// Cuts the next line off `text`, without its line end (LF or CR LF).
std::string_view takeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

// The text is a series of blocks of tagged lines ("H: ", "Q: ", "A: ", "E: "),
// each block begun by its heading line. The reader is lenient on purpose: a line
// it does not know, or one more than a field can hold, is skipped, so no slip in
// the text can stop the program. The tests prove that the shipped text has none.
void fillQuestionBank(QuestionBank& bank) {
  bank.entries.assign(100, QuestionEntry{});

  std::string_view text(kQuestionText, kQuestionTextSize);
  QuestionEntry* current = nullptr;
  std::size_t filled = 0;
  std::size_t questions = 0;
  std::size_t answers = 0;
  std::size_t explanations = 0;
  while (!text.empty()) {
    const std::string_view line = takeLine(text);
    if (line.size() < 2 || line[1] != ':' || line[0] == '#') continue;
    std::string_view value = line.substr(2);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);

    if (line[0] == 'H') {
      if (filled == bank.entries.size()) return;
      current = &bank.entries[filled++];
      current->category_heading = value;
      questions = answers = explanations = 0;
    } else if (current == nullptr) {
      continue;
    } else if (line[0] == 'Q' && questions < current->question_lines.size()) {
      current->question_lines[questions++] = value;
    } else if (line[0] == 'A' && answers < current->answers.size()) {
      current->answers[answers++] = value;
    } else if (line[0] == 'E' && explanations < current->explanation_lines.size()) {
      current->explanation_lines[explanations++] = value;
    }
  }
}

}  // namespace zarn
