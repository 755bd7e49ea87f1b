#include "bank/import.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "bank/import_csv.h"
#include "bank/import_opentdb.h"
#include "bank/import_source.h"
#include "bank/import_text.h"
#include "bank/pack_text.h"
#include "console/cp437.h"

namespace zarn {
namespace {

// The heading of a question whose source gives no category.
constexpr std::string_view kDefaultHeading = "GENERAL KNOWLEDGE";
constexpr std::string_view kUntitled = "Imported questions";
constexpr std::string_view kUnknown = "unknown";
// The licence under which the Open Trivia DB shares its questions, which
// binds a pack made of them.
constexpr std::string_view kOpenTdbLicence = "CC BY-SA 4.0";

// A field's characters that cannot be shown are each reported up to this
// many; the rest are counted.
constexpr size_t kMostCharsReported = 3;

constexpr SourceFieldId kAnswerFields[4] = {SourceFieldId::Correct, SourceFieldId::Wrong1,
                                            SourceFieldId::Wrong2, SourceFieldId::Wrong3};

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Why a text does not fit two rows of `width`.
std::string tooLong(const char* what, std::string_view text, size_t width) {
  const size_t size = oneRow(text).size();
  const std::string has =
      std::string("the ") + what + " has " + std::to_string(size) + " characters";
  if (size > 2 * width + 1) {
    return has + "; its two rows hold " + std::to_string(2 * width) + " at most";
  }
  return has + ", and no blank between its words splits it into two rows of " +
         std::to_string(width) + " at most";
}

std::string shown(std::string_view screen_bytes) {
  return "\"" + printableText(cp437ToUtf8(screen_bytes)) + "\"";
}

// Makes the source's questions entries, reporting what it leaves out or
// changes.
class Builder {
 public:
  // Findings go to source.findings; entries to bank.
  Builder(SourceQuestions& source, QuestionBank& bank) : source_(source), bank_(bank) {}

  void add(const SourceQuestion& q) {
    keep_ = true;
    std::array<ScreenText, kSourceFields> texts;
    for (size_t i = 0; i < kSourceFields; ++i) {
      const auto id = static_cast<SourceFieldId>(i);
      if (!q.field(id).present) continue;
      texts[i] = toScreenText(q.field(id).text);
      const std::vector<TextChar>& unshowable = texts[i].unshowable;
      for (size_t k = 0; k < unshowable.size() && k < kMostCharsReported; ++k) {
        leaveOut(charPlace(q, id, unshowable[k].offset),
                 describeChar(unshowable[k]) + " cannot be shown and has no plain form" +
                     charSuffix(q, id, unshowable[k].offset));
      }
      if (unshowable.size() > kMostCharsReported) {
        leaveOut(charPlace(q, id, unshowable[kMostCharsReported].offset),
                 label(id) + " has " + std::to_string(unshowable.size() - kMostCharsReported) +
                     " more characters that cannot be shown");
      }
      for (const TextChar& c : texts[i].replaced) noteReplaced(q, id, c);
    }
    auto text = [&texts](SourceFieldId id) -> const std::string& {
      return texts[static_cast<size_t>(id)].bytes;
    };

    for (const SourceFieldId id :
         {SourceFieldId::Question, SourceFieldId::Correct, SourceFieldId::Wrong1,
          SourceFieldId::Wrong2, SourceFieldId::Wrong3}) {
      if (!text(id).empty() || !texts[static_cast<size_t>(id)].unshowable.empty()) continue;
      const SourceField& f = q.field(id);
      leaveOut(fieldPlace(q, id), f.present ? label(id) + " is empty" : "there is no " + label(id));
    }

    QuestionEntry entry;
    if (!text(SourceFieldId::Question).empty()) {
      if (const auto rows = breakIntoRows(text(SourceFieldId::Question), kQuestionWidth)) {
        entry.question_lines = *rows;
      } else {
        leaveOut(fieldPlace(q, SourceFieldId::Question),
                 tooLong("question", text(SourceFieldId::Question), kQuestionWidth));
      }
    }
    for (size_t a = 0; a < 4; ++a) {
      entry.answers[a] = oneRow(text(kAnswerFields[a]));
      if (entry.answers[a].size() > kAnswerWidth) {
        leaveOut(fieldPlace(q, kAnswerFields[a]),
                 label(kAnswerFields[a]) + " has " + std::to_string(entry.answers[a].size()) +
                     " characters; an answer shows " + std::to_string(kAnswerWidth) + " at most");
      }
      for (size_t b = 0; b < a; ++b) {
        if (entry.answers[a].empty() ||
            lowerAscii(entry.answers[a]) != lowerAscii(entry.answers[b]))
          continue;
        leaveOut(fieldPlace(q, kAnswerFields[a]),
                 label(kAnswerFields[a]) + " is the same answer as " + label(kAnswerFields[b]));
        break;
      }
    }
    if (!text(SourceFieldId::Explanation).empty()) {
      if (const auto rows = breakIntoRows(text(SourceFieldId::Explanation), kExplanationWidth)) {
        entry.explanation_lines = *rows;
      } else {
        leaveOut(fieldPlace(q, SourceFieldId::Explanation),
                 tooLong("explanation", text(SourceFieldId::Explanation), kExplanationWidth));
      }
    }
    if (!keep_) return;
    entry.category_heading = headingFor(q, text(SourceFieldId::Category));

    const std::string key = lowerAscii(entry.question_lines[0] + ' ' + entry.question_lines[1]);
    const auto [first, fresh] = seen_.try_emplace(key, whereIs(q));
    if (!fresh) {
      leaveOut(fieldPlace(q, SourceFieldId::Question), "the same question as at " + first->second);
      return;
    }
    if (bank_.size() >= kMostEntries) {
      if (overflow_ == 0) overflow_place_ = fieldPlace(q, SourceFieldId::Question);
      ++overflow_;
      return;
    }
    bank_.entries.push_back(std::move(entry));
  }

  void finish() {
    for (const Replaced& r : replaced_) {
      ImportFinding note = r.first;
      note.message = replacedMessage(r.c);
      if (r.count > 1) {
        note.message += " (here and in " + std::to_string(r.count - 1) +
                        (r.count == 2 ? " more place)" : " more places)");
      }
      source_.findings.pushSummary(std::move(note));
    }
    if (without_category_ > 0) {
      source_.findings.pushSummary(
          {ImportSeverity::Note, 0, 0, 0,
           std::to_string(without_category_) +
               (without_category_ == 1 ? " question has" : " questions have") +
               " no category: the heading " + shown(kDefaultHeading) + " is shown"});
    }
    if (overflow_ > 0) {
      ImportFinding w = overflow_place_;
      w.message = std::to_string(overflow_) +
                  (overflow_ == 1 ? " more question is" : " more questions are") +
                  " left out: a pack holds " + std::to_string(kMostEntries) + " at most";
      source_.findings.pushSummary(std::move(w));
    }
  }

 private:
  struct Replaced {
    TextChar c;
    int count = 0;
    ImportFinding first;  // the place of its first appearance
  };

  const std::string& label(SourceFieldId id) const {
    return source_.labels[static_cast<size_t>(id)];
  }

  ImportFinding questionPlace(const SourceQuestion& q) const {
    return {ImportSeverity::Warning, q.line, q.column, q.entry, ""};
  }

  ImportFinding fieldPlace(const SourceQuestion& q, SourceFieldId id) const {
    const SourceField& f = q.field(id);
    if (!f.present || f.line == 0) return questionPlace(q);
    return {ImportSeverity::Warning, f.line, f.column, q.entry, ""};
  }

  ImportFinding charPlace(const SourceQuestion& q, SourceFieldId id, size_t offset) const {
    ImportFinding place = fieldPlace(q, id);
    const auto [line, column] = source_.locate(q.field(id), offset);
    if (line > 0) {
      place.line = line;
      place.column = column;
    }
    return place;
  }

  // Where a character stands, for a source whose places have no columns.
  std::string charSuffix(const SourceQuestion& q, SourceFieldId id, size_t offset) const {
    if (source_.locate(q.field(id), offset).first > 0) return "";
    const std::string& text = q.field(id).text;
    size_t chars = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
    return " (character " + std::to_string(chars) + " of " + label(id) + ")";
  }

  std::string whereIs(const SourceQuestion& q) const {
    if (q.line > 0) return "line " + std::to_string(q.line);
    return "entry " + std::to_string(q.entry);
  }

  void leaveOut(ImportFinding place, const std::string& why) {
    place.severity = ImportSeverity::Warning;
    place.message = why + ": this question is left out";
    source_.findings.push_back(std::move(place));
    keep_ = false;
  }

  void noteReplaced(const SourceQuestion& q, SourceFieldId id, const TextChar& c) {
    const auto [it, fresh] = replaced_index_.try_emplace(c.cp, replaced_.size());
    if (fresh) {
      ImportFinding place = charPlace(q, id, c.offset);
      place.severity = ImportSeverity::Note;
      replaced_.push_back({c, 0, std::move(place)});
    }
    ++replaced_[it->second].count;
  }

  static std::string replacedMessage(const TextChar& c) {
    const std::optional<std::string_view> plain = plainFormOf(c.cp);
    if (!plain)
      return "the accent " + describeChar(c) + " is left off its letter, which the screen lacks";
    if (plain->empty()) return describeChar(c) + " is left out: it shows nothing";
    return describeChar(c) + " is written as " + std::string(*plain);
  }

  std::string headingFor(const SourceQuestion& q, const std::string& category) {
    if (category.empty()) {
      ++without_category_;
      return std::string(kDefaultHeading);
    }
    const Heading heading = headingFromCategory(category);
    const std::string text = heading.text.empty() ? std::string(kDefaultHeading) : heading.text;
    if (heading.shortened && noted_categories_.insert(category).second) {
      ImportFinding note = fieldPlace(q, SourceFieldId::Category);
      note.severity = ImportSeverity::Note;
      note.message = "the category " + shown(category) +
                     " is too wide for a heading: " + shown(text) + " is shown";
      source_.findings.push_back(std::move(note));
    }
    return text;
  }

  SourceQuestions& source_;
  QuestionBank& bank_;
  bool keep_ = true;
  std::unordered_map<std::string, std::string> seen_;  // a kept question, and where it stands
  std::vector<Replaced> replaced_;                     // in the order first seen
  std::unordered_map<char32_t, size_t> replaced_index_;
  std::set<std::string> noted_categories_;
  int without_category_ = 0;
  int overflow_ = 0;
  ImportFinding overflow_place_;
};

// The file's name without its folders and its extension, for a title.
std::string titleFromName(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string title;
  for (const char c : printableText(name)) {
    const bool blank = c == '_' || c == '-' || c == ' ';
    if (blank && (title.empty() || title.back() == ' ')) continue;
    title += blank ? ' ' : c;
  }
  while (!title.empty() && title.back() == ' ') title.pop_back();
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
  return title;
}

int placeOrder(const ImportFinding& f) { return f.line > 0 ? f.line : f.entry; }

}  // namespace

std::optional<ImportKind> parseImportKind(std::string_view name) {
  if (name == "csv") return ImportKind::Csv;
  if (name == "opentdb") return ImportKind::OpenTriviaDb;
  return std::nullopt;
}

const char* importKindName(ImportKind kind) {
  switch (kind) {
    case ImportKind::Csv:
      return "csv";
    case ImportKind::OpenTriviaDb:
      return "opentdb";
    case ImportKind::Detect:
      break;
  }
  return "detect";
}

bool ImportResult::ok() const {
  return bank.size() > 0 &&
         std::none_of(findings.begin(), findings.end(),
                      [](const ImportFinding& f) { return f.severity == ImportSeverity::Error; });
}

ImportedPack importPack(std::string_view bytes, ImportKind kind, std::string_view source_name) {
  ImportedPack made;
  made.imported = importQuestions(bytes, kind, source_name);
  if (!made.imported.ok()) return made;
  made.text = writePack(made.imported.bank);
  made.checked = checkPack(made.text);
  return made;
}

ImportResult importQuestions(std::string_view bytes, ImportKind kind,
                             std::string_view source_name) {
  ImportResult result;
  if (kind == ImportKind::Detect) {
    std::string_view start = bytes;
    if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
    const size_t first = start.find_first_not_of(" \t\r\n");
    const bool json =
        first != std::string_view::npos && (start[first] == '{' || start[first] == '[');
    kind = json ? ImportKind::OpenTriviaDb : ImportKind::Csv;
  }
  result.kind = kind;
  if (bytes.size() > kMostImportBytes) {
    result.findings.push_back({ImportSeverity::Error, 0, 0, 0,
                               "the file has " + std::to_string(bytes.size()) +
                                   " bytes; an import reads 16 MiB (" +
                                   std::to_string(kMostImportBytes) + " bytes) at most"});
    return result;
  }

  SourceQuestions source;
  Builder builder(source, result.bank);
  const QuestionSink sink = [&builder](const SourceQuestion& q) { builder.add(q); };
  if (kind == ImportKind::Csv) {
    readCsvQuestions(bytes, source, sink);
  } else {
    readOpenTdbQuestions(bytes, source, sink);
  }
  result.questions_read = source.read;
  result.true_false_left_out = source.true_false;
  if (!source.failed) builder.finish();
  if (!source.failed && result.bank.size() == 0) {
    source.findings.push_back(
        {ImportSeverity::Error, 0, 0, 0, "no question of the file could be imported"});
  }
  result.findings = std::move(source.findings.items());
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [](const ImportFinding& a, const ImportFinding& b) {
                     if (placeOrder(a) != placeOrder(b)) return placeOrder(a) < placeOrder(b);
                     return a.column < b.column;
                   });
  if (source.findings.unlisted() > 0) {
    result.findings.push_back(
        {ImportSeverity::Note, 0, 0, 0,
         std::to_string(source.findings.unlisted()) + " more findings are not listed"});
  }
  if (source.failed || result.bank.size() == 0) {
    result.bank.entries.clear();
    return result;
  }

  BankHeader& header = result.bank.header;
  header.title = titleFromName(source_name);
  if (header.title.empty()) header.title = kUntitled;
  header.id = packIdFromTitle(header.title);
  header.author = kUnknown;
  const bool opentdb = kind == ImportKind::OpenTriviaDb;
  header.licence = opentdb ? kOpenTdbLicence : kUnknown;
  if (!source_name.empty()) {
    const size_t slash = source_name.find_last_of("/\\");
    header.description =
        "Imported from " +
        printableText(source_name.substr(slash == std::string_view::npos ? 0 : slash + 1)) + ".";
  }
  header.language = source.language;
  result.findings.insert(
      result.findings.begin(),
      {ImportSeverity::Note, 0, 0, 0,
       opentdb ? "the pack's author is \"unknown\" for you to fill in; its licence is " +
                     std::string(kOpenTdbLicence) +
                     ", the Open Trivia DB's, which asks you to credit it and to share the "
                     "pack alike"
               : "the pack's author and licence are \"unknown\", for you to fill in"});
  return result;
}

std::string formatFinding(std::string_view file_name, const ImportFinding& finding) {
  std::string out(file_name);
  out += ':';
  if (finding.line > 0) {
    out += std::to_string(finding.line) + ':';
    if (finding.column > 0) out += std::to_string(finding.column) + ':';
  } else if (finding.entry > 0) {
    out += " entry " + std::to_string(finding.entry) + ':';
  }
  switch (finding.severity) {
    case ImportSeverity::Error:
      out += " error: ";
      break;
    case ImportSeverity::Warning:
      out += " warning: ";
      break;
    case ImportSeverity::Note:
      out += " note: ";
      break;
  }
  return out + finding.message;
}

}  // namespace zarn
