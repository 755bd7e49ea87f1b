// What an importer's reader hands on: each question's fields as the source
// wrote them, decoded from the source's own encoding to UTF-8 but otherwise
// untouched, with the places a finding names. The import (import.cc) makes
// them screen text and entries; the readers (import_csv.h, import_opentdb.h)
// know their format and nothing of the board.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bank/import.h"

namespace zarn {

enum class SourceFieldId { Category, Question, Correct, Wrong1, Wrong2, Wrong3, Explanation };
inline constexpr size_t kSourceFields = 7;

struct SourceField {
  std::string text;      // UTF-8 as far as the source is; may hold anything
  bool present = false;  // the source has this field for the question (it may be empty)
  // CSV: where the field begins (its opening quote, if quoted); 0 otherwise.
  int line = 0;
  int column = 0;
  // CSV: the offset in the decoded source of text's first byte, and whether
  // the field was quoted (its doubled quotes stand for one).
  size_t source_offset = 0;
  bool quoted = false;
};

struct SourceQuestion {
  int line = 0;  // CSV: the record's first line and column
  int column = 0;
  int entry = 0;  // JSON: the place in "results", from 1
  std::array<SourceField, kSourceFields> fields;

  const SourceField& field(SourceFieldId id) const { return fields[static_cast<size_t>(id)]; }
  SourceField& field(SourceFieldId id) { return fields[static_cast<size_t>(id)]; }
};

// Past this many, an import lists only its errors and its summaries and
// counts the rest, so that a file of a million faulty rows costs no more
// than its first thousand.
inline constexpr size_t kMostListedFindings = 1000;

// The findings of one import, in the order found.
class FindingList {
 public:
  void push_back(ImportFinding finding) {
    if (finding.severity != ImportSeverity::Error && list_.size() >= kMostListedFindings) {
      ++unlisted_;
      return;
    }
    list_.push_back(std::move(finding));
  }
  // A finding that sums others up is always listed.
  void pushSummary(ImportFinding finding) { list_.push_back(std::move(finding)); }

  bool hasError() const {
    for (const ImportFinding& f : list_)
      if (f.severity == ImportSeverity::Error) return true;
    return false;
  }
  int unlisted() const { return unlisted_; }
  std::vector<ImportFinding>& items() { return list_; }

 private:
  std::vector<ImportFinding> list_;
  int unlisted_ = 0;
};

// What a reader tells of its source, besides the questions it hands on.
// The labels and `locate` are set before the first question is handed on.
struct SourceQuestions {
  FindingList findings;  // what the reader and the import found
  bool failed = false;   // an error: the source could not be read
  int read = 0;          // every question the source holds
  int true_false = 0;    // of those, true/false ones, left out
  std::string language;  // a language tag the source implies, or ""
  // How a message names each field: "\"wrong1\"", "\"correct_answer\"".
  std::array<std::string, kSourceFields> labels;
  // Where byte `offset` of a field's text stands in the source, as line and
  // column; {0, 0} when the source has no lines to tell (a finding then
  // names the character's place in the field).
  std::function<std::pair<int, int>(const SourceField&, size_t offset)> locate;
};

// Takes each question to import, in the source's order, as the reader
// comes to it: a file of many rows is never held whole.
using QuestionSink = std::function<void(const SourceQuestion&)>;

}  // namespace zarn
