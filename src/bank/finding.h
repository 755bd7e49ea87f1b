// What the check of a pack finds, each at its place in the text, as a
// compiler reports: "pack.txt:12:3: warning: ... [rule]". Errors are what
// cannot be played; warnings what gives answers away or reads badly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarn {

enum class Severity { Warning, Error };

// Every rule of the check. Its name (ruleName) is printed after the message.
enum class Rule {
  // Errors: the pack cannot be played.
  File,            // "file": not UTF-8, over 16 MiB, a line over 64 KiB
  Syntax,          // "syntax": a line that is not part of a pack, or out of its place
  Header,          // "header": a header field missing, repeated, unknown or malformed
  Character,       // "character": a character the screen cannot show
  Width,           // "width": a text wider than its row of the board
  EntryCount,      // "entries": no entries, or more than a pack holds
  RepeatedAnswer,  // "repeated-answer": fewer than four different answers
  DuplicateEntry,  // "duplicate-entry": the same question twice

  // Warnings: how a text reads.
  Spacing,      // "spacing": a text that starts or ends with a blank, or holds two
  HeadingCase,  // "heading-case": a heading with lower-case letters
  RowBreak,     // "row-break": a question broken inside a phrase

  // Warnings: what gives an answer away.
  ToldElsewhere,   // "told-elsewhere": another entry shows this right answer
  PointsAtAnswer,  // "points-at-answer": a word of the question only the right answer shares
  RightElsewhere,  // "right-elsewhere": a wrong answer holds, or is held by, a right one elsewhere
  BorrowedName,    // "borrowed-name": a wrong answer builds on a name the guide gives elsewhere
  ReusedName,      // "reused-name": a made-up name of a wrong answer shows again
  GapLength,       // "gap-length": a fill-in gap that is not six underscores
  LongestAnswer,   // "longest-answer": the longest answer is right in half the entries or more
  ShortestAnswer,  // "shortest-answer": the same for the shortest
  NumberMiddle,    // "number-middle": among amounts, the right one rarely (or mostly) at an end
  ClosedSet,       // "closed-set": some answers of an entry are right elsewhere and some not
  SameOptions,     // "same-options": two entries share three or four answers
  WrongOnly,       // "wrong-only": a word or character seen only in wrong answers
  RightOnly,       // "right-only": a word or character seen only in right answers
  AloneOfItsKind,  // "alone-of-its-kind": the right answer differs in kind from the rest
  QuestionEcho,    // "question-echo": a word of the question echoed by one wrong answer
  NearName,        // "near-name": an invented name within two letters of another, or opening as it
  NeverRight,      // "never-right": a name offered as wrong in two entries and right in none
  NameOpening,     // "name-opening": invented names of several entries open alike, no right one
  TiesElsewhere,   // "ties-elsewhere": another entry's text ties a question to its right answer
};

std::string_view ruleName(Rule rule);
Severity severityOf(Rule rule);

struct Finding {
  Rule rule = Rule::Syntax;
  int line = 1;    // 1-based
  int column = 1;  // 1-based, in characters
  // UTF-8, without control characters: a pack's text is quoted only once it
  // is known to be printable, anything else is named by its code point.
  std::string message;

  Severity severity() const { return severityOf(rule); }
};

// "FILE:LINE:COLUMN: error: MESSAGE [RULE]" (or "warning:"), without a line end.
std::string formatFinding(std::string_view file, const Finding& finding);

// The findings of one text, in the order of their places.
struct Findings {
  // At most kMostKept are kept (the first ones found); the counts are of all.
  static constexpr size_t kMostKept = 1000;

  std::vector<Finding> kept;
  int errors = 0;
  int warnings = 0;

  void add(Rule rule, int line, int column, std::string message);
  // Whether no more are kept, and the count of one that is not.
  bool full() const { return kept.size() >= kMostKept; }
  void count(Rule rule);
  // Orders `kept` by line, then column, then rule.
  void sort();
  int total() const { return errors + warnings; }
};

}  // namespace zarn
