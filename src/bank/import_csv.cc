#include "bank/import_csv.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bank/import_text.h"
#include "console/cp437.h"

namespace zarn {
namespace {

// The columns by SourceFieldId.
constexpr std::string_view kColumnNames[kSourceFields] = {
    "category", "question", "correct", "wrong1", "wrong2", "wrong3", "explanation"};
constexpr bool kRequired[kSourceFields] = {false, true, true, true, true, true, false};
// A sheet has no more columns than this (the most spreadsheets allow); a
// longer row is no sheet's, and is refused rather than held.
constexpr size_t kMostFields = 16384;

constexpr std::string_view kKnownColumns =
    "question, correct, wrong1, wrong2, wrong3, category, explanation";

// Windows-1252's characters for bytes 0x80 to 0x9F; the five it leaves
// undefined read as the control characters of the same number.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Line and column of any offset of a text. The reader asks in order along a
// line, so the column is counted on from the last answer on the same line:
// a line of a million fields costs no more than its length.
class Positions {
 public:
  explicit Positions(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
        starts_.push_back(i + 1);
    }
  }

  std::pair<int, int> at(size_t offset) {
    offset = std::min(offset, text_.size());
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const size_t start = *(next - 1);
    if (start != last_start_ || offset < last_offset_) {
      last_start_ = start;
      last_offset_ = start;
      last_column_ = 1;
    }
    for (size_t i = last_offset_; i < offset; ++i)
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++last_column_;
    last_offset_ = offset;
    return {static_cast<int>(next - starts_.begin()), last_column_};
  }

 private:
  std::string_view text_;
  std::vector<size_t> starts_;
  size_t last_start_ = 0;
  size_t last_offset_ = 0;
  int last_column_ = 1;
};

struct CsvField {
  std::string text;
  size_t start = 0;    // the field's first byte (its opening quote, if quoted)
  size_t content = 0;  // text's first byte
  bool quoted = false;
};

struct CsvRecord {
  std::vector<CsvField> fields;
  size_t start = 0;
  // Offsets of text found after a closing quote, kept in its field.
  std::vector<size_t> strays;
};

bool isBlankText(std::string_view s) { return s.find_first_not_of(" \t\r\n") == s.npos; }

// Reads the records of a text one at a time.
class CsvParser {
 public:
  CsvParser(std::string_view text, char separator, size_t from)
      : text_(text), separator_(separator), pos_(from) {}

  // The next record, or false at the end of the text, at a quote that never
  // closes (then unclosed() tells where it opened) or at a record of more
  // than kMostFields fields (then tooWide() tells where it began).
  bool next(CsvRecord& record) {
    record.fields.clear();
    record.strays.clear();
    record.start = pos_;
    if (pos_ >= text_.size() || unclosed_ || too_wide_) return false;
    while (true) {
      CsvField field;
      size_t p = pos_;
      while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t') && text_[p] != separator_)
        ++p;
      field.start = pos_;
      if (p < text_.size() && text_[p] == '"') {
        if (!readQuoted(p, field, record)) return false;
        p = field_end_;
      } else {
        size_t end = pos_;
        while (end < text_.size() && !endsField(text_[end])) ++end;
        field.content = pos_;
        field.text.assign(text_.substr(pos_, end - pos_));
        p = end;
      }
      record.fields.push_back(std::move(field));
      if (record.fields.size() > kMostFields) {
        too_wide_ = record.start;
        return false;
      }
      if (p >= text_.size()) {
        pos_ = text_.size();
        return true;
      }
      if (text_[p] == separator_) {
        pos_ = p + 1;
        continue;
      }
      pos_ = p + (text_[p] == '\r' && p + 1 < text_.size() && text_[p + 1] == '\n' ? 2 : 1);
      return true;
    }
  }

  std::optional<size_t> unclosed() const { return unclosed_; }
  std::optional<size_t> tooWide() const { return too_wide_; }
  size_t position() const { return pos_; }

 private:
  bool endsField(char c) const { return c == separator_ || c == '\n' || c == '\r'; }

  // A quoted field whose opening quote is at `quote`; sets field_end_ to the
  // separator or line end after it.
  bool readQuoted(size_t quote, CsvField& field, CsvRecord& record) {
    field.start = quote;
    field.quoted = true;
    field.content = quote + 1;
    size_t p = quote + 1;
    while (true) {
      const size_t q = text_.find('"', p);
      if (q == std::string_view::npos) {
        unclosed_ = quote;
        return false;
      }
      field.text.append(text_.substr(p, q - p));
      if (q + 1 < text_.size() && text_[q + 1] == '"') {
        field.text += '"';
        p = q + 2;
        continue;
      }
      p = q + 1;
      break;
    }
    size_t end = p;
    while (end < text_.size() && !endsField(text_[end])) ++end;
    const std::string_view rest = text_.substr(p, end - p);
    if (!isBlankText(rest)) {
      record.strays.push_back(p);
      field.text.append(rest);
    }
    field_end_ = end;
    return true;
  }

  std::string_view text_;
  char separator_;
  size_t pos_;
  size_t field_end_ = 0;
  std::optional<size_t> unclosed_;
  std::optional<size_t> too_wide_;
};

// Whether the text reads as UTF-8: the first byte that does not, and how
// many characters beyond ASCII do.
struct Utf8Scan {
  std::optional<size_t> first_bad;
  size_t wide_chars = 0;
};

Utf8Scan scanUtf8(std::string_view text) {
  Utf8Scan scan;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = pos;
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
    } else if (decodeUtf8(text, &pos)) {
      ++scan.wide_chars;
    } else {
      if (!scan.first_bad) scan.first_bad = at;
      pos = at + 1;
    }
  }
  return scan;
}

std::string fromWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      appendUtf8(out, b < 0xA0 ? kWindows1252[b - 0x80] : static_cast<char32_t>(b));
    }
  }
  return out;
}

std::string_view trimmed(std::string_view cell) {
  const size_t first = cell.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const size_t last = cell.find_last_not_of(" \t\r\n");
  return cell.substr(first, last - first + 1);
}

// A header cell as a column name: trimmed, in lower case.
std::string columnName(std::string_view cell) {
  std::string name(trimmed(cell));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

std::optional<size_t> knownColumn(std::string_view name) {
  for (size_t i = 0; i < kSourceFields; ++i)
    if (kColumnNames[i] == name) return i;
  return std::nullopt;
}

bool hasRequiredColumns(const CsvRecord& header) {
  bool found[kSourceFields] = {};
  for (const CsvField& f : header.fields)
    if (const auto i = knownColumn(columnName(f.text))) found[*i] = true;
  for (size_t i = 0; i < kSourceFields; ++i)
    if (kRequired[i] && !found[i]) return false;
  return true;
}

// The first record that is not blank, from `from`.
std::optional<CsvRecord> firstRecord(std::string_view text, char separator, size_t from,
                                     size_t* after) {
  CsvParser parser(text, separator, from);
  CsvRecord record;
  while (parser.next(record)) {
    if (!std::all_of(record.fields.begin(), record.fields.end(),
                     [](const CsvField& f) { return isBlankText(f.text); })) {
      *after = parser.position();
      return record;
    }
  }
  return std::nullopt;
}

std::string tooWideMessage() {
  return "this row has more than " + std::to_string(kMostFields) +
         " fields, more columns than a sheet has";
}

std::string quoted(std::string_view s) { return "\"" + printableText(s) + "\""; }

}  // namespace

void readCsvQuestions(std::string_view bytes, SourceQuestions& out, const QuestionSink& sink) {
  for (size_t i = 0; i < kSourceFields; ++i) out.labels[i] = quoted(kColumnNames[i]);
  auto fail = [&out](int line, int column, std::string message) {
    out.findings.push_back({ImportSeverity::Error, line, column, 0, std::move(message)});
    out.failed = true;
  };

  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    fail(0, 0,
         "the file is UTF-16 text; save the sheet as CSV in UTF-8 (or Windows-1252) and "
         "import that");
    return;
  }
  const bool marked = bytes.starts_with("\xEF\xBB\xBF");
  if (marked) bytes.remove_prefix(3);

  // A file with bytes that are not UTF-8 and no character that is, was
  // saved as Windows-1252; in a UTF-8 file such bytes are its faults, and
  // the questions that hold them are reported.
  auto text = std::make_shared<std::string>();
  const Utf8Scan scan = scanUtf8(bytes);
  if (!marked && scan.first_bad && scan.wide_chars == 0) {
    *text = fromWindows1252(bytes);
    const auto [line, column] =
        Positions(*text).at(fromWindows1252(bytes.substr(0, *scan.first_bad)).size());
    out.findings.push_back(
        {ImportSeverity::Note, line, column, 0, "the file is not UTF-8: read as Windows-1252"});
  } else {
    text->assign(bytes);
  }
  auto positions = std::make_shared<Positions>(*text);
  out.locate = [text, positions](const SourceField& field, size_t offset) {
    // Walks the field's source up to its text's byte `offset`: a doubled
    // quote stands for one byte of the text, the closing quote for none.
    const std::string& src = *text;
    size_t p = field.source_offset;
    bool in_quotes = field.quoted;
    for (size_t i = 0; p < src.size(); ++i) {
      if (in_quotes && src[p] == '"' && !(p + 1 < src.size() && src[p + 1] == '"')) {
        in_quotes = false;
        ++p;
      }
      if (i == offset || p >= src.size()) break;
      p += in_quotes && src[p] == '"' ? 2 : 1;
    }
    return positions->at(p);
  };

  // The separator the header row is written with.
  char separator = ',';
  size_t body = 0;
  std::optional<CsvRecord> header;
  for (const char candidate : {',', ';', '\t'}) {
    size_t after = 0;
    std::optional<CsvRecord> record = firstRecord(*text, candidate, 0, &after);
    if (candidate == ',' || (record && hasRequiredColumns(*record))) {
      separator = candidate;
      header = std::move(record);
      body = after;
      if (header && hasRequiredColumns(*header)) break;
    }
  }
  if (!header) {
    CsvParser probe(*text, separator, 0);
    CsvRecord ignored;
    while (probe.next(ignored)) {
    }
    if (probe.unclosed()) {
      const auto [line, column] = positions->at(*probe.unclosed());
      fail(line, column, "this quote opens a field that never closes");
    } else if (probe.tooWide()) {
      const auto [line, column] = positions->at(*probe.tooWide());
      fail(line, column, tooWideMessage());
    } else {
      fail(
          0, 0,
          "the file holds no rows; its first row names the columns: " + std::string(kKnownColumns));
    }
    return;
  }
  if (separator != ',') {
    const auto [line, column] = positions->at(header->start);
    out.findings.push_back({ImportSeverity::Note, line, column, 0,
                            separator == ';' ? "the columns are separated by semicolons"
                                             : "the columns are separated by tabs"});
  }

  // Which field each column fills; nullopt for a column the import ignores.
  std::vector<std::optional<size_t>> columns;
  std::vector<bool> named;
  std::optional<size_t> seen[kSourceFields];
  for (size_t c = 0; c < header->fields.size(); ++c) {
    const CsvField& cell = header->fields[c];
    const std::string name = columnName(cell.text);
    const std::optional<size_t> field = knownColumn(name);
    const auto [line, column] = positions->at(cell.start);
    if (field && seen[*field]) {
      fail(line, column,
           "the column " + quoted(name) + " is named twice (columns " +
               std::to_string(*seen[*field] + 1) + " and " + std::to_string(c + 1) + ")");
      return;
    }
    if (field) seen[*field] = c;
    if (!field && !name.empty()) {
      out.findings.push_back({ImportSeverity::Warning, line, column, 0,
                              "the column " + quoted(trimmed(cell.text)) +
                                  " is ignored: the import knows the columns " +
                                  std::string(kKnownColumns)});
    }
    columns.push_back(field);
    named.push_back(!name.empty());
  }
  const auto [header_line, header_column] = positions->at(header->start);
  for (size_t i = 0; i < kSourceFields; ++i) {
    if (!kRequired[i] || seen[i]) continue;
    fail(header_line, header_column,
         "the header row has no column " + quoted(kColumnNames[i]) +
             "; its first row names the columns: " + std::string(kKnownColumns));
  }
  if (out.failed) return;

  CsvParser parser(*text, separator, body);
  CsvRecord record;
  SourceQuestion question;
  while (parser.next(record)) {
    for (const size_t stray : record.strays) {
      const auto [line, column] = positions->at(stray);
      out.findings.push_back({ImportSeverity::Warning, line, column, 0,
                              "text after a field's closing quote is kept as part of the field"});
    }
    if (std::all_of(record.fields.begin(), record.fields.end(),
                    [](const CsvField& f) { return isBlankText(f.text); }))
      continue;
    ++out.read;
    question = SourceQuestion();
    std::tie(question.line, question.column) = positions->at(record.start);
    for (size_t c = 0; c < record.fields.size(); ++c) {
      CsvField& cell = record.fields[c];
      const auto [line, column] = positions->at(cell.start);
      if (c >= columns.size() || !columns[c]) {
        if (!isBlankText(cell.text) && (c >= named.size() || !named[c])) {
          out.findings.push_back({ImportSeverity::Warning, line, column, 0,
                                  "column " + std::to_string(c + 1) +
                                      " has no name in the header row: its text is ignored"});
        }
        continue;
      }
      SourceField& field = question.fields[*columns[c]];
      field.text = std::move(cell.text);
      field.present = true;
      field.line = line;
      field.column = column;
      field.source_offset = cell.content;
      field.quoted = cell.quoted;
    }
    sink(question);
  }
  if (parser.unclosed()) {
    const auto [line, column] = positions->at(*parser.unclosed());
    fail(line, column,
         "this quote opens a field that never closes: the rest of the file would be its text");
  }
  if (parser.tooWide()) {
    const auto [line, column] = positions->at(*parser.tooWide());
    fail(line, column, tooWideMessage());
  }
}

}  // namespace zarn
