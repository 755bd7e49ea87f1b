#include "shell/opened_pack.h"

#include <cstdio>
#include <string>
#include <utility>

#include "bank/import.h"
#include "bank/import_text.h"
#include "bank/pack_text.h"

namespace zarn {

namespace {

bool endsWithNoCase(std::string_view name, std::string_view ending) {
  if (name.size() < ending.size()) return false;
  name.remove_prefix(name.size() - ending.size());
  for (size_t i = 0; i < ending.size(); ++i) {
    const char c =
        name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != ending[i]) return false;
  }
  return true;
}

std::string plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// "quiz.csv" -> "quiz.txt": the pack an import makes, as the author would
// save it beside the file.
std::string importedPackName(std::string_view file_name) {
  const size_t dot = file_name.rfind('.');
  return std::string(file_name.substr(0, dot == 0 ? file_name.size() : dot)) + ".txt";
}

std::string mebibytes(uint64_t size) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(size) / (1 << 20));
  return text;
}

void sumUp(OpenedPack& opened, const std::string& shown) {
  if (opened.playable()) {
    const BankHeader& header = opened.checked.bank.header;
    opened.summary = "\"" + header.title + "\", " +
                     plural(opened.checked.bank.size(), "question", "questions") + ", from " +
                     shown;
    if (opened.warnings > 0)
      opened.summary += "; " + plural(opened.warnings, "warning", "warnings") +
                        " of the check, which do not stop it";
  } else if (opened.errors > 0) {
    opened.summary = shown + " cannot be played: " + plural(opened.errors, "error", "errors");
  } else {
    opened.summary = shown + " cannot be played: it holds no question";
  }
  opened.summary += ".";
}

}  // namespace

OpenedKind openedKindOf(std::string_view file_name) {
  if (endsWithNoCase(file_name, ".csv")) return OpenedKind::Csv;
  if (endsWithNoCase(file_name, ".json")) return OpenedKind::OpenTriviaDb;
  return OpenedKind::Pack;
}

const char* openedKindName(OpenedKind kind) {
  switch (kind) {
    case OpenedKind::Csv:
      return "csv";
    case OpenedKind::OpenTriviaDb:
      return "opentdb";
    case OpenedKind::Pack:
      break;
  }
  return "pack";
}

size_t mostBytesToOpen(std::string_view file_name) {
  return openedKindOf(file_name) == OpenedKind::Pack ? kMostPackBytes : kMostImportBytes;
}

std::optional<OpenedPack> refuseBySize(std::string_view file_name, uint64_t size) {
  const size_t most = mostBytesToOpen(file_name);
  if (size <= most) return std::nullopt;
  OpenedPack refused;
  refused.kind = openedKindOf(file_name);
  refused.pack_name = std::string(file_name);
  refused.errors = 1;
  refused.summary = printableText(file_name) + " is " + mebibytes(size) + " MiB (" +
                    std::to_string(size) + " bytes), over the " + std::to_string(most >> 20) +
                    " MiB " +
                    (refused.kind == OpenedKind::Pack ? "a pack may hold" : "an import reads") +
                    ": it was not read.";
  return refused;
}

OpenedPack openPack(std::string_view bytes, std::string_view file_name) {
  OpenedPack opened;
  opened.kind = openedKindOf(file_name);
  const std::string shown = printableText(file_name);
  if (opened.kind == OpenedKind::Pack) {
    opened.pack_name = shown;
    opened.checked = checkPack(bytes);
  } else {
    opened.pack_name = importedPackName(shown);
    ImportedPack made = importPack(
        bytes, opened.kind == OpenedKind::Csv ? ImportKind::Csv : ImportKind::OpenTriviaDb,
        file_name);
    for (const ImportFinding& finding : made.imported.findings) {
      opened.findings.push_back(formatFinding(shown, finding));
      if (finding.severity == ImportSeverity::Error) ++opened.errors;
      if (finding.severity == ImportSeverity::Warning) ++opened.warnings;
    }
    if (!made.imported.ok()) {
      sumUp(opened, shown);
      return opened;
    }
    opened.imported_text = std::move(made.text);
    opened.checked = std::move(made.checked);
  }
  for (const Finding& finding : opened.checked.findings.kept)
    opened.findings.push_back(formatFinding(opened.pack_name, finding));
  if (opened.checked.findings.kept.size() < static_cast<size_t>(opened.checked.findings.total())) {
    opened.findings.push_back(
        opened.pack_name + ": note: " +
        std::to_string(opened.checked.findings.total() - opened.checked.findings.kept.size()) +
        " more findings are not listed");
  }
  opened.errors += opened.checked.findings.errors;
  opened.warnings += opened.checked.findings.warnings;
  sumUp(opened, shown);
  return opened;
}

}  // namespace zarn
