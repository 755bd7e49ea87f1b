#include "bank/question_bank.h"

#include <cassert>
#include <cstddef>
#include <string_view>
#include <utility>

#include "bank/pack_text.h"

namespace zarn {

// The bytes of questions.txt, generated at build time (a 0 byte follows them).
extern const char kQuestionText[];
extern const std::size_t kQuestionTextSize;

const QuestionEntry& QuestionBank::entry(int n) const {
  assert(n >= 1 && n <= static_cast<int>(entries.size()));
  return entries[static_cast<std::size_t>(n - 1)];
}

// The text was checked when the program was built (cmake/bank.cmake runs
// the whole check over it and fails on any error), so reading it here with
// the same parser cannot fail.
void fillQuestionBank(QuestionBank& bank) {
  ParsedPack parsed = parsePack(std::string_view(kQuestionText, kQuestionTextSize));
  assert(parsed.findings.errors == 0);
  bank = std::move(parsed.bank);
}

}  // namespace zarn
