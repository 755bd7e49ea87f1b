#include "bank/finding.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

namespace zarn {

std::string_view ruleName(Rule rule) {
  switch (rule) {
    case Rule::File:
      return "file";
    case Rule::Syntax:
      return "syntax";
    case Rule::Header:
      return "header";
    case Rule::Character:
      return "character";
    case Rule::Width:
      return "width";
    case Rule::EntryCount:
      return "entries";
    case Rule::RepeatedAnswer:
      return "repeated-answer";
    case Rule::DuplicateEntry:
      return "duplicate-entry";
    case Rule::Spacing:
      return "spacing";
    case Rule::HeadingCase:
      return "heading-case";
    case Rule::RowBreak:
      return "row-break";
    case Rule::ToldElsewhere:
      return "told-elsewhere";
    case Rule::PointsAtAnswer:
      return "points-at-answer";
    case Rule::RightElsewhere:
      return "right-elsewhere";
    case Rule::BorrowedName:
      return "borrowed-name";
    case Rule::ReusedName:
      return "reused-name";
    case Rule::GapLength:
      return "gap-length";
    case Rule::LongestAnswer:
      return "longest-answer";
    case Rule::ShortestAnswer:
      return "shortest-answer";
    case Rule::NumberMiddle:
      return "number-middle";
    case Rule::ClosedSet:
      return "closed-set";
    case Rule::SameOptions:
      return "same-options";
    case Rule::WrongOnly:
      return "wrong-only";
    case Rule::RightOnly:
      return "right-only";
    case Rule::AloneOfItsKind:
      return "alone-of-its-kind";
    case Rule::QuestionEcho:
      return "question-echo";
    case Rule::NearName:
      return "near-name";
    case Rule::NeverRight:
      return "never-right";
    case Rule::NameOpening:
      return "name-opening";
    case Rule::TiesElsewhere:
      return "ties-elsewhere";
  }
  return "?";
}

Severity severityOf(Rule rule) {
  return rule <= Rule::DuplicateEntry ? Severity::Error : Severity::Warning;
}

std::string formatFinding(std::string_view file, const Finding& finding) {
  std::string line(file);
  line += ':' + std::to_string(finding.line) + ':' + std::to_string(finding.column) + ": ";
  line += finding.severity() == Severity::Error ? "error: " : "warning: ";
  line += finding.message;
  line += " [";
  line += ruleName(finding.rule);
  line += ']';
  return line;
}

void Findings::add(Rule rule, int line, int column, std::string message) {
  (severityOf(rule) == Severity::Error ? errors : warnings) += 1;
  if (kept.size() < kMostKept) kept.push_back(Finding{rule, line, column, std::move(message)});
}

void Findings::count(Rule rule) { (severityOf(rule) == Severity::Error ? errors : warnings) += 1; }

void Findings::sort() {
  std::stable_sort(kept.begin(), kept.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.line, a.column, a.rule) < std::tie(b.line, b.column, b.rule);
  });
}

}  // namespace zarn
