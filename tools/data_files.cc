/*
 * Builds the bytes of two kinds of data file, a high-score table and plain text, from readable
 * UTF-8 sources. Both builders take the source as numbered lines, convert the characters to code
 * page 437 and end lines with CR LF. Output gathers in a local string that is moved to the caller
 * at the very end, so a bad source leaves *bytes as it was and fills *error with the place of the
 * first problem.
 */
#include "data_files.h"

#include <optional>
#include <vector>

#include "console/cp437.h"
#include "screen_source.h"

namespace zarn {
namespace {

constexpr int kTableRows = 10;
constexpr size_t kMaxNameLength = 18;
constexpr long kMaxScore = 9999999;  // the number format shows 7 digits

// A line of a source with its 1-based number, for error messages.
struct Line {
  std::string_view text;
  int number;
};

std::vector<Line> numberedLines(std::string_view text) {
  std::vector<Line> lines;
  for (std::string_view line : splitLines(text)) {
    // The size is read before the line is added, so the first line gets 1. Skipped lines must be
    // counted here too, or error positions would drift from the source.
    lines.push_back({line, static_cast<int>(lines.size()) + 1});
  }
  return lines;
}

// Converts UTF-8 `text` to code page 437, or reports the first character
// that has no byte, at its column (`first_column` is the column of text[0]).
bool toCp437(std::string_view text, int first_column, std::string* bytes, int* bad_column) {
  bytes->clear();
  size_t pos = 0;
  int column = first_column;
  while (pos < text.size()) {
    std::optional<char32_t> c = decodeUtf8(text, &pos);
    // Malformed UTF-8 and a character without a byte both end up as an empty `byte`, so the caller
    // reports them alike.
    std::optional<unsigned char> byte = c ? unicodeToCp437(*c) : std::nullopt;
    if (!byte) {
      *bad_column = column;
      return false;
    }
    *bytes += static_cast<char>(*byte);
    ++column;
  }
  return true;
}

// The column of byte `index` of a UTF-8 line (1-based, counted in characters).
int columnAt(std::string_view line, size_t index) {
  int column = 1;
  for (size_t i = 0; i < index && i < line.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and do not count. In "Ärger" the r is byte 2
    // but column 2, since Ä takes two bytes.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

}  // namespace

bool buildHighScoreFile(std::string_view source, std::string_view file, std::string* bytes,
                        SourceError* error) {
  auto fail = [&](int line, int column, std::string message) {
    *error = SourceError{std::string(file), line, column, std::move(message)};
    return false;
  };
  std::string out;
  int rows = 0;
  // One above the highest legal score, so the first row passes the order check.
  long previous = kMaxScore + 1;
  for (const Line& line : numberedLines(source)) {
    std::string_view text = line.text;
    if (text.empty() || text[0] == '#') continue;
    if (rows == kTableRows) return fail(line.number, 1, "more than ten rows");
    size_t end = text.find_last_not_of(' ');
    if (end == std::string_view::npos) continue;  // only blanks
    // In "Tie 2 500" the last blank is at index 5, so the score starts at 6 and the name keeps its
    // inner blank.
    size_t start = text.find_last_of(' ', end);
    start = start == std::string_view::npos ? 0 : start + 1;
    std::string_view digits = text.substr(start, end + 1 - start);
    long score = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
      if (digits[i] < '0' || digits[i] > '9') {
        return fail(line.number, columnAt(text, start + i),
                    "the score at the end of the row must be a whole number");
      }
      score = score * 10 + (digits[i] - '0');
      // Testing after each digit keeps the value below 100000000, so a long run of digits cannot
      // overflow. Leading zeros are harmless: "00500" gives 500.
      if (score > kMaxScore) {
        return fail(line.number, columnAt(text, start), "a score holds at most 7 digits");
      }
    }
    if (score > previous) {
      return fail(line.number, columnAt(text, start),
                  "scores must not rise: this one is above the row before it");
    }
    previous = score;

    std::string_view name = text.substr(0, start);
    size_t name_start = name.find_first_not_of(' ');
    size_t name_end = name.find_last_not_of(' ');
    name = name_start == std::string_view::npos
               ? std::string_view()
               : name.substr(name_start, name_end + 1 - name_start);
    std::string name_bytes;
    int bad_column = 0;
    const int name_column = columnAt(text, name_start == std::string_view::npos ? 0 : name_start);
    if (!toCp437(name, name_column, &name_bytes, &bad_column)) {
      return fail(line.number, bad_column, "a character that code page 437 lacks");
    }
    // After conversion a character is one byte, so this counts characters, and the column reported
    // is that of the 19th.
    if (name_bytes.size() > kMaxNameLength) {
      return fail(line.number, name_column + static_cast<int>(kMaxNameLength),
                  "a name holds at most 18 characters");
    }
    out += name_bytes;
    out += "\r\n ";
    out += std::to_string(score);
    out += " \r\n";
    ++rows;
  }
  if (rows < kTableRows) {
    return fail(0, 0, "has " + std::to_string(rows) + " rows; the table needs ten");
  }
  *bytes = std::move(out);
  return true;
}

bool buildTextFile(std::string_view source, std::string_view file, std::string* bytes,
                   SourceError* error) {
  std::string out;
  for (const Line& line : numberedLines(source)) {
    std::string converted;
    int bad_column = 0;
    if (!toCp437(line.text, 1, &converted, &bad_column)) {
      *error = SourceError{std::string(file), line.number, bad_column,
                           "a character that code page 437 lacks"};
      return false;
    }
    out += converted;
    // Added even when the last source line has no line end; an empty source gives no bytes.
    out += "\r\n";
  }
  *bytes = std::move(out);
  return true;
}

}  // namespace zarn
