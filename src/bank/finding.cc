#include "bank/finding.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

namespace zarn {

std::string_view ruleName(Rule rule) {
  switch (rule) {
    case Rule::kFile:
      return "file";
    case Rule::kSyntax:
      return "syntax";
    case Rule::kHeader:
      return "header";
    case Rule::kCharacter:
      return "character";
    case Rule::kWidth:
      return "width";
    case Rule::kEntryCount:
      return "entries";
    case Rule::kRepeatedAnswer:
      return "repeated-answer";
    case Rule::kDuplicateEntry:
      return "duplicate-entry";
    case Rule::kSpacing:
      return "spacing";
    case Rule::kHeadingCase:
      return "heading-case";
    case Rule::kRowBreak:
      return "row-break";
    case Rule::kToldElsewhere:
      return "told-elsewhere";
    case Rule::kPointsAtAnswer:
      return "points-at-answer";
    case Rule::kRightElsewhere:
      return "right-elsewhere";
    case Rule::kBorrowedName:
      return "borrowed-name";
    case Rule::kReusedName:
      return "reused-name";
    case Rule::kGapLength:
      return "gap-length";
    case Rule::kLongestAnswer:
      return "longest-answer";
    case Rule::kShortestAnswer:
      return "shortest-answer";
    case Rule::kTitleElsewhere:
      return "title-elsewhere";
    case Rule::kSameOptions:
      return "same-options";
    case Rule::kWrongOnly:
      return "wrong-only";
    case Rule::kRightOnly:
      return "right-only";
    case Rule::kAloneOfItsKind:
      return "alone-of-its-kind";
    case Rule::kQuestionEcho:
      return "question-echo";
    case Rule::kNearName:
      return "near-name";
  }
  return "?";
}

Severity severityOf(Rule rule) {
  return rule <= Rule::kDuplicateEntry ? Severity::kError : Severity::kWarning;
}

std::string formatFinding(std::string_view file, const Finding& finding) {
  std::string line(file);
  line += ':' + std::to_string(finding.line) + ':' + std::to_string(finding.column) + ": ";
  line += finding.severity() == Severity::kError ? "error: " : "warning: ";
  line += finding.message;
  line += " [";
  line += ruleName(finding.rule);
  line += ']';
  return line;
}

void Findings::add(Rule rule, int line, int column, std::string message) {
  (severityOf(rule) == Severity::kError ? errors : warnings) += 1;
  if (kept.size() < kMostKept) kept.push_back(Finding{rule, line, column, std::move(message)});
}

void Findings::count(Rule rule) { (severityOf(rule) == Severity::kError ? errors : warnings) += 1; }

void Findings::sort() {
  std::stable_sort(kept.begin(), kept.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.line, a.column, a.rule) < std::tie(b.line, b.column, b.rule);
  });
}

}  // namespace zarn
