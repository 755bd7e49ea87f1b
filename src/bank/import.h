// Imports questions from the files quiz makers already have into a
// QuestionBank: a spreadsheet's CSV, or an Open Trivia DB response (its
// JSON, in any of its three encodings). Every text is made screen text
// (import_text.h); a question that cannot be shown or cannot fit the board
// is left out and reported, never cut. The findings say, with their places,
// what was left out and why, what was changed, and what could not be read.
// zarnovelle-pack's `import` is a thin program over importQuestions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/pack_check.h"
#include "bank/question_bank.h"

namespace zarn {

enum class ImportKind {
  Detect,       // told from the contents: a JSON object or array is a response, else CSV
  Csv,          // RFC 4180, with a header row naming the columns
  OpenTriviaDb  // the API's JSON response
};

// "csv" or "opentdb", as the tool's --from takes them; nullopt for others.
std::optional<ImportKind> parseImportKind(std::string_view name);
const char* importKindName(ImportKind kind);  // "csv", "opentdb" or "detect"

// An import reads at most this many bytes; a bigger file is refused whole.
inline constexpr size_t kMostImportBytes = 16 * 1024 * 1024;

enum class ImportSeverity {
  Error,    // nothing was imported: the file cannot be read as its kind
  Warning,  // something of the file is not in the bank: a question, a column
  Note      // something was changed, or is left for the author to do
};

struct ImportFinding {
  ImportSeverity severity = ImportSeverity::Warning;
  // Where in the file, each from 1; 0 when the finding has no line (a JSON
  // response's questions have their entry instead) or is about the whole file.
  int line = 0;
  int column = 0;
  // For a JSON response: the question's place in "results", from 1; else 0.
  int entry = 0;
  // UTF-8 without control characters: safe to print as it is.
  std::string message;
};

struct ImportResult {
  ImportKind kind = ImportKind::Detect;  // what the file was read as
  // The imported questions in the file's order, with a header the author is
  // meant to edit. No entries when an error was found.
  QuestionBank bank;
  // In the file's order; a finding about the whole file comes first. Past
  // the first thousand, only errors and summaries are listed, and a last
  // note counts the rest.
  std::vector<ImportFinding> findings;
  int questions_read = 0;       // questions the file holds, of any type
  int true_false_left_out = 0;  // an Open Trivia DB response's "boolean" questions

  // True when a bank of at least one entry was made, with no error.
  bool ok() const;
};

// Reads `bytes` as `kind`. `source_name` is the file's name as the user gave
// it (may be empty): the bank's title and id are made from it ("Imported
// questions", "imported-questions" without one). The header's author and
// licence are "unknown", for the author to fill. Never throws on any input.
ImportResult importQuestions(std::string_view bytes, ImportKind kind,
                             std::string_view source_name = {});

// A file made a pack, as zarnovelle-pack import and the web page both make
// one: the import, the pack it made written in the format (writePack; empty
// when the import did not succeed) and the author's check of that text,
// whose findings' places point into it.
struct ImportedPack {
  ImportResult imported;
  std::string text;
  CheckedPack checked;
};
ImportedPack importPack(std::string_view bytes, ImportKind kind, std::string_view source_name = {});

// One finding as compilers write them, so that editors jump to it:
// "quiz.csv:12:3: warning: ...", "trivia.json: entry 4: warning: ...",
// "quiz.csv: error: ...".
std::string formatFinding(std::string_view file_name, const ImportFinding& finding);

}  // namespace zarn
