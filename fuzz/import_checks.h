// What every import promises, whatever the bytes: the two importer fuzzers
// abort when an import breaks it. An entry fits its places on the board and
// holds only bytes the screen shows; a failed import has no entries; every
// message is printable UTF-8.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "bank/import.h"
#include "console/cp437.h"

namespace zarn::fuzz {

inline void requireText(const std::string& s, size_t width, bool required) {
  if (s.size() > width || (required && s.empty())) std::abort();
  if (!s.empty() && (s.front() == ' ' || s.back() == ' ')) std::abort();
  if (s.find("  ") != std::string::npos) std::abort();
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    // Byte 29 moves the cursor; 0 and 255 are blanks no text is made of.
    if (b == 0 || b == 29 || b == 255 || c == '\n') std::abort();
  }
}

inline void requirePrintable(std::string_view message) {
  size_t pos = 0;
  while (pos < message.size()) {
    const auto cp = decodeUtf8(message, &pos);
    if (!cp || *cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F) || *cp == 0x202E) std::abort();
  }
}

inline void checkImport(std::string_view bytes, ImportKind kind) {
  const ImportResult r = importQuestions(bytes, kind, "fuzz.txt");
  if (r.kind != kind) std::abort();
  bool error = false;
  for (const ImportFinding& f : r.findings) {
    error = error || f.severity == ImportSeverity::Error;
    requirePrintable(f.message);
    if (f.line < 0 || f.column < 0 || f.entry < 0) std::abort();
    requirePrintable(formatFinding("fuzz.txt", f));
  }
  if (r.ok() == error) std::abort();
  if (error && r.bank.size() != 0) std::abort();
  if (r.bank.size() > kMostEntries || r.bank.size() > r.questions_read) std::abort();
  for (const QuestionEntry& e : r.bank.entries) {
    requireText(e.category_heading, kHeadingWidth, true);
    for (const char c : e.category_heading)
      if (c >= 'a' && c <= 'z') std::abort();
    requireText(e.question_lines[0], kQuestionWidth, true);
    requireText(e.question_lines[1], kQuestionWidth, false);
    for (const std::string& a : e.answers) requireText(a, kAnswerWidth, true);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < i; ++j)
        if (e.answers[i] == e.answers[j]) std::abort();
    requireText(e.explanation_lines[0], kExplanationWidth, false);
    requireText(e.explanation_lines[1], kExplanationWidth, false);
    if (e.explanation_lines[0].empty() && !e.explanation_lines[1].empty()) std::abort();
  }
  if (r.ok()) {
    const BankHeader& h = r.bank.header;
    if (h.title.empty() || h.id.empty() || h.author.empty() || h.licence.empty()) std::abort();
    for (const char c : h.id)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) std::abort();
  }
}

}  // namespace zarn::fuzz
