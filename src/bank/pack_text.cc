#include "bank/pack_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bank/text_words.h"
#include "console/cp437.h"

namespace zarn {

namespace {

constexpr std::array<std::string_view, kHeaderFieldCount> kHeaderNames = {
    "title", "author", "licence", "id", "description", "language"};

std::string codePoint(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

// 16,777,217: with thousands commas.
std::string number(size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// One strictly decoded UTF-8 character: no overlong forms, no surrogates,
// nothing past U+10FFFF. nullopt (and *pos unchanged) otherwise.
std::optional<char32_t> nextCharacter(std::string_view text, size_t* pos) {
  const size_t at = *pos;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    *pos = at + 1;
    return lead;
  }
  size_t after = at;
  const std::optional<char32_t> cp = decodeUtf8(text, &after);
  if (!cp) return std::nullopt;
  const size_t length = after - at;
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (*cp < least || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return std::nullopt;
  *pos = after;
  return cp;
}

// The byte offset of the first malformed character of `line`, or npos.
size_t firstMalformed(std::string_view line) {
  for (size_t pos = 0; pos < line.size();) {
    if (static_cast<unsigned char>(line[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const size_t at = pos;
    if (!nextCharacter(line, &pos)) return at;
  }
  return std::string_view::npos;
}

// The column (1-based, in characters) of byte `offset` of a valid line.
int columnOf(std::string_view line, size_t offset) {
  int column = 1;
  for (size_t i = 0; i < offset && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

bool isControl(char32_t cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F); }

// What to write instead of a character the screen lacks, where there is a
// plain form.
std::string_view plainFormOf(char32_t cp) {
  switch (cp) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
      return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033:
      return "\"";
    case 0x2026:
      return "...";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212:
      return "-";
    case 0x00A0:
      return "a plain blank";
    case 0x0009:
      return "blanks";
    default:
      return "";
  }
}

// Why the screen cannot show `cp`, or "" when it can (then *byte is its byte).
std::string unshowable(char32_t cp, unsigned char* byte) {
  const std::optional<unsigned char> b = unicodeToCp437(cp);
  if (b && *b != 29 && !isControl(cp)) {
    *byte = *b;
    return "";
  }
  std::string why;
  if (isControl(cp)) {
    why = "the control character " + codePoint(cp) + " is not text";
  } else if (b) {
    why = "'" + cp437ToUtf8(std::string(1, static_cast<char>(*b))) + "' (" + codePoint(cp) +
          ") cannot be shown: its byte moves the screen's cursor";
  } else {
    std::string glyph;
    appendUtf8(glyph, cp);
    why = "the screen cannot show '" + glyph + "' (" + codePoint(cp) + ")";
  }
  const std::string_view plain = plainFormOf(cp);
  if (!plain.empty()) {
    why += "; write ";
    why += plain.size() == 1 || plain == "..." ? "'" + std::string(plain) + "'" : plain;
    why += " instead";
  }
  return why;
}

// The kinds of text of an entry, for the messages and the widths.
enum class TextKind { Heading, Question, Answer, Explanation };

struct TextRule {
  std::string_view name;  // as the messages name it
  size_t width;
};

TextRule ruleOf(TextKind kind) {
  switch (kind) {
    case TextKind::Heading:
      return {"heading", kHeadingWidth};
    case TextKind::Question:
      return {"question line", kQuestionWidth};
    case TextKind::Answer:
      return {"answer", kAnswerWidth};
    case TextKind::Explanation:
      return {"explanation line", kExplanationWidth};
  }
  return {"text", 0};
}

// How many lines of `text` start an entry (an upper bound: a heading line
// in a wrong place counts too).
size_t headingCount(std::string_view text) {
  size_t count = text.starts_with("H:") ? 1 : 0;
  for (size_t at = text.find("\nH:"); at != std::string_view::npos; at = text.find("\nH:", at + 1))
    ++count;
  return count;
}

class Parser {
 public:
  explicit Parser(ParsedPack& out) : out_(out) {}

  void run(std::string_view text) {
    if (text.size() > kMostPackBytes) {
      add(Rule::File, 1, 1,
          "the pack is " + number(text.size()) + " bytes, over the 16 MiB a pack may hold");
      return;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Room for every entry at once: growing the vectors copies them, and
    // the copies made the built-in game's peak memory.
    const size_t headings = std::min(headingCount(text), static_cast<size_t>(kMostEntries));
    out_.bank.entries.reserve(headings);
    out_.places.entries.reserve(headings);
    int line_number = 0;
    while (!text.empty()) {
      const size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      ++line_number;
      if (line.ends_with('\r')) line.remove_suffix(1);
      readLine(line, line_number);
    }
    finishEntry();
    out_.places.last_line = std::max(line_number, 1);
    if (!entries_started_) {
      add(Rule::EntryCount, out_.places.last_line, 1,
          "the pack has no entries: a pack holds from 1 to " + number(kMostEntries));
    }
    for (size_t f = 0; f < kHeaderFieldCount; ++f) {
      const auto field = static_cast<HeaderField>(f);
      if (!header_seen_[f] && field != HeaderField::Description && field != HeaderField::Language) {
        add(Rule::Header, 1, 1,
            "the header has no '" + std::string(kHeaderNames[f]) + ":' line; it needs one");
      }
    }
  }

 private:
  struct Building {
    bool active = false;
    int line = 0;
    QuestionEntry entry;
    EntryPlaces places;
    size_t questions = 0;
    size_t answers = 0;
    size_t explanations = 0;
  };

  void add(Rule rule, int line, int column, std::string message) {
    out_.findings.add(rule, line, column, std::move(message));
  }

  void readLine(std::string_view line, int number_of_line) {
    if (line.size() > kLongestPackLine) {
      add(Rule::File, number_of_line, 1,
          "the line is " + number(line.size()) + " bytes, over the 64 KiB a line may hold");
      return;
    }
    // A malformed character is reported once and read on as '?', so that
    // the rest of the line (an entry's heading, say) still counts.
    std::string mended;
    if (size_t bad = firstMalformed(line); bad != std::string_view::npos) {
      add(Rule::File, number_of_line, columnOf(line, bad), "the text is not UTF-8 here");
      for (size_t pos = 0; pos < line.size();) {
        const size_t at = pos;
        if (nextCharacter(line, &pos)) {
          mended.append(line, at, pos - at);
        } else {
          mended += '?';
          pos = at + 1;
        }
      }
      line = mended;
    }
    if (line.find_first_not_of(' ') == std::string_view::npos || line.front() == '#') return;
    if (line.size() >= 2 && line[1] == ':' && std::string_view("HQAE").find(line[0]) != npos) {
      readEntryLine(line, number_of_line);
      return;
    }
    const size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    if (colon != npos && !name.empty() &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      readHeaderLine(name, line, colon, number_of_line);
      return;
    }
    std::string message =
        "this line is none of a pack's: a header field ('title: ...'), an entry line ('H: ', "
        "'Q: ', 'A: ', 'E: '), a note ('# ...') or a blank line";
    if (colon != npos) {
      const std::string lower = lowerText(name);
      if (std::find(kHeaderNames.begin(), kHeaderNames.end(), lower) != kHeaderNames.end())
        message = "a header field's name is in lower case: '" + lower + ":'";
    }
    add(Rule::Syntax, number_of_line, 1, std::move(message));
  }

  void readHeaderLine(std::string_view name, std::string_view line, size_t colon, int line_number) {
    const auto known = std::find(kHeaderNames.begin(), kHeaderNames.end(), name);
    if (known == kHeaderNames.end()) {
      std::string message = "unknown header field '" + std::string(name) + "'";
      if (name == "license") message += "; did you mean 'licence'?";
      message += " (the fields: title, author, licence, id, description, language)";
      add(Rule::Header, line_number, 1, std::move(message));
      return;
    }
    const auto f = static_cast<size_t>(known - kHeaderNames.begin());
    if (entries_started_) {
      add(Rule::Header, line_number, 1,
          "'" + std::string(name) + ":' after the first entry: the header comes first");
      return;
    }
    if (header_seen_[f]) {
      add(Rule::Header, line_number, 1,
          "a second '" + std::string(name) + ":' line (the first is on line " +
              std::to_string(out_.places.header[f].line) + ")");
      return;
    }
    header_seen_[f] = true;
    size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    std::string_view value = line.substr(start);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    const int column = columnOf(line, start);
    out_.places.header[f] = TextPlace{line_number, column};
    readHeaderValue(static_cast<HeaderField>(f), value, line_number, column);
  }

  void readHeaderValue(HeaderField field, std::string_view value, int line, int column) {
    const std::string name(kHeaderNames[static_cast<size_t>(field)]);
    BankHeader& header = out_.bank.header;
    const bool optional = field == HeaderField::Description || field == HeaderField::Language;
    if (value.empty()) {
      if (!optional) add(Rule::Header, line, column, "an empty " + name);
      return;
    }
    // Every field is printable text; the title is shown on the screen, so it
    // is in the screen's repertoire as well.
    size_t characters = 0;
    for (size_t pos = 0; pos < value.size(); ++characters) {
      const size_t at = pos;
      const char32_t cp = *nextCharacter(value, &pos);
      unsigned char byte = 0;
      std::string why;
      if (field == HeaderField::Title) {
        why = unshowable(cp, &byte);
      } else if (isControl(cp)) {
        why = "the control character " + codePoint(cp) + " is not text";
      }
      if (!why.empty()) {
        add(Rule::Header, line, column + columnOf(value, at) - 1, why);
        return;
      }
    }
    const size_t widest = field == HeaderField::Title         ? kTitleWidth
                          : field == HeaderField::Id          ? kIdWidth
                          : field == HeaderField::Description ? kDescriptionWidth
                          : field == HeaderField::Language    ? kLanguageWidth
                                                              : kPersonWidth;
    if (characters > widest) {
      add(Rule::Header, line, column + static_cast<int>(widest),
          "the " + name + " is " + std::to_string(characters) + " characters long; it may have " +
              std::to_string(widest));
      return;
    }
    std::string text(value);
    switch (field) {
      case HeaderField::Title:
        header.title = std::move(text);
        break;
      case HeaderField::Author:
        header.author = std::move(text);
        break;
      case HeaderField::Licence:
        header.licence = std::move(text);
        break;
      case HeaderField::Description:
        header.description = std::move(text);
        break;
      case HeaderField::Id:
        if (const size_t bad = badIdAt(value); bad != npos) {
          add(Rule::Header, line, column + static_cast<int>(bad),
              "an id is lower-case letters, digits and hyphens, a letter or digit first and "
              "last (for example 'fog-and-light')");
          return;
        }
        header.id = std::move(text);
        break;
      case HeaderField::Language:
        if (!isLanguageTag(value)) {
          add(Rule::Header, line, column,
              "'" + text + "' is not a language tag (for example 'en', 'de' or 'pt-BR')");
          return;
        }
        header.language = std::move(text);
        break;
    }
  }

  // The offset of the first byte an id may not hold there, or npos.
  static size_t badIdAt(std::string_view id) {
    for (size_t i = 0; i < id.size(); ++i) {
      const char c = id[i];
      const bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if (letter_or_digit) continue;
      if (c == '-' && i > 0 && i + 1 < id.size()) continue;
      return i;
    }
    return npos;
  }

  // A language tag as IETF writes them, in its common shape: a language of
  // two or three letters, then subtags of letters or digits.
  static bool isLanguageTag(std::string_view tag) {
    size_t part = 0;
    while (!tag.empty()) {
      const size_t dash = tag.find('-');
      const std::string_view sub = tag.substr(0, dash);
      const bool letters = std::all_of(sub.begin(), sub.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      });
      const bool alnum = std::all_of(sub.begin(), sub.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
      if (part == 0 ? !(letters && sub.size() >= 2 && sub.size() <= 3)
                    : !(alnum && !sub.empty() && sub.size() <= 8)) {
        return false;
      }
      ++part;
      if (dash == npos) return true;
      tag.remove_prefix(dash + 1);
      if (tag.empty()) return false;
    }
    return false;
  }

  // Reads the text of an entry line (what follows "X: ", from column 4) into
  // screen bytes. Errors are findings; a character the screen lacks stands
  // as '?'.
  std::string readText(std::string_view text, int line_number, TextKind kind) {
    const TextRule rule = ruleOf(kind);
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
      const auto ascii = static_cast<unsigned char>(text[pos]);
      if (ascii >= 0x20 && ascii < 0x7F) {  // printable ASCII is itself on the screen
        bytes += static_cast<char>(ascii);
        ++pos;
        continue;
      }
      const size_t at = pos;
      const char32_t cp = *nextCharacter(text, &pos);
      unsigned char byte = 0;
      if (std::string why = unshowable(cp, &byte); !why.empty()) {
        add(Rule::Character, line_number, 3 + columnOf(text, at), std::move(why));
        byte = '?';
      }
      bytes += static_cast<char>(byte);
    }
    if (bytes.empty()) {
      add(Rule::Syntax, line_number, 1,
          "an empty " + std::string(rule.name) +
              (kind == TextKind::Question || kind == TextKind::Explanation ? ": leave the line out"
                                                                           : ""));
    } else if (bytes.size() > rule.width) {
      add(Rule::Width, line_number, 4 + static_cast<int>(rule.width),
          "the " + std::string(rule.name) + " is " + std::to_string(bytes.size()) +
              " characters wide; its row of the board holds " + std::to_string(rule.width));
    }
    checkSpacing(bytes, line_number, rule.name);
    if (kind == TextKind::Heading) {
      for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (isLetterByte(c) && upperByte(c) != c) {
          add(Rule::HeadingCase, line_number, 4 + static_cast<int>(i),
              "the heading has lower-case letters; headings are in capitals");
          break;
        }
      }
    }
    return bytes;
  }

  void checkSpacing(std::string_view bytes, int line_number, std::string_view what) {
    if (bytes.empty()) return;
    if (bytes.front() == ' ') {
      add(Rule::Spacing, line_number, 4,
          "the " + std::string(what) + " starts with a blank, which moves it off its centre");
    } else if (bytes.back() == ' ') {
      add(Rule::Spacing, line_number, 3 + static_cast<int>(bytes.size()),
          "the " + std::string(what) + " ends with a blank, which moves it off its centre");
    } else if (const size_t two = bytes.find("  "); two != npos) {
      add(Rule::Spacing, line_number, 4 + static_cast<int>(two),
          "two blanks in a row in the " + std::string(what));
    }
  }

  void readEntryLine(std::string_view line, int line_number) {
    const char tag = line[0];
    std::string_view body = line.size() > 3 ? line.substr(3) : std::string_view();
    if (line.size() > 2 && line[2] != ' ') {
      add(Rule::Syntax, line_number, 3,
          std::string("a blank goes between '") + tag + ":' and the text");
      body = line.substr(2);
    }
    Building& b = building_;
    if (tag == 'H') {
      finishEntry();
      entries_started_ = true;
      b = Building{};
      b.active = true;
      b.line = line_number;
      b.entry.category_heading = readText(body, line_number, TextKind::Heading);
      b.places.heading = TextPlace{line_number, 4};
      return;
    }
    if (!b.active) {
      entries_started_ = true;
      add(Rule::Syntax, line_number, 1,
          std::string("'") + tag + ":' outside an entry: an entry starts with its heading ('H: ')");
      return;
    }
    std::string problem;
    if (tag == 'Q') {
      if (b.answers > 0) problem = "a question line after the answers: it goes before them";
      if (b.questions == 2) problem = "a third question line: a question has one or two rows";
    } else if (tag == 'A') {
      if (b.explanations > 0) problem = "an answer after the explanation: it goes before it";
      if (b.answers == 4) problem = "a fifth answer: an entry has four";
    } else {
      if (b.answers < 4) problem = "an explanation line before the fourth answer";
      if (b.explanations == 2) problem = "a third explanation line: it has one or two rows";
    }
    if (!problem.empty()) {
      add(Rule::Syntax, line_number, 1, std::move(problem));
      return;
    }
    const TextPlace place{line_number, 4};
    if (tag == 'Q') {
      b.entry.question_lines[b.questions] = readText(body, line_number, TextKind::Question);
      b.places.question_lines[b.questions++] = place;
    } else if (tag == 'A') {
      b.entry.answers[b.answers] = readText(body, line_number, TextKind::Answer);
      b.places.answers[b.answers++] = place;
    } else {
      b.entry.explanation_lines[b.explanations] =
          readText(body, line_number, TextKind::Explanation);
      b.places.explanation_lines[b.explanations++] = place;
    }
  }

  void finishEntry() {
    Building& b = building_;
    if (!b.active) return;
    b.active = false;
    if (b.questions == 0) {
      add(Rule::Syntax, b.line, 1, "the entry has no question line ('Q: ')");
      return;
    }
    if (b.answers < 4) {
      add(Rule::Syntax, b.line, 1,
          "the entry has " + std::to_string(b.answers) + (b.answers == 1 ? " answer" : " answers") +
              " ('A: '); it needs four");
      return;
    }
    if (out_.bank.entries.size() == static_cast<size_t>(kMostEntries)) {
      if (!too_many_) {
        add(Rule::EntryCount, b.line, 1,
            "entry " + number(kMostEntries + 1) + ": a pack holds at most " + number(kMostEntries) +
                " entries");
      }
      too_many_ = true;
      return;
    }
    out_.bank.entries.push_back(std::move(b.entry));
    out_.places.entries.push_back(b.places);
  }

  static constexpr size_t npos = std::string_view::npos;

  ParsedPack& out_;
  Building building_;
  std::array<bool, kHeaderFieldCount> header_seen_{};
  bool entries_started_ = false;
  bool too_many_ = false;
};

}  // namespace

std::string_view headerFieldName(HeaderField field) {
  return kHeaderNames[static_cast<size_t>(field)];
}

ParsedPack parsePack(std::string_view text) {
  ParsedPack out;
  Parser parser(out);
  parser.run(text);
  // Not called for a clean pack, whose reading then runs no code of the
  // findings' (cmake/sources.cmake says why that matters).
  if (out.findings.kept.size() > 1) out.findings.sort();
  return out;
}

std::string writePack(const QuestionBank& bank, PackPlaces* places) {
  std::string text;
  int line = 0;
  PackPlaces where;
  const auto put = [&](std::string_view tag, std::string_view value) {
    text += tag;
    text += value;
    text += '\n';
    ++line;
    return TextPlace{line, static_cast<int>(tag.size()) + 1};
  };
  const BankHeader& h = bank.header;
  const std::array<const std::string*, kHeaderFieldCount> values = {
      &h.title, &h.author, &h.licence, &h.id, &h.description, &h.language};
  for (size_t f = 0; f < kHeaderFieldCount; ++f) {
    if (values[f]->empty() && f >= static_cast<size_t>(HeaderField::Description)) continue;
    where.header[f] = put(std::string(kHeaderNames[f]) + ": ", *values[f]);
  }
  for (const QuestionEntry& e : bank.entries) {
    text += '\n';
    ++line;
    EntryPlaces p;
    p.heading = put("H: ", cp437ToUtf8(e.category_heading));
    for (size_t i = 0; i < 2; ++i)
      if (!e.question_lines[i].empty())
        p.question_lines[i] = put("Q: ", cp437ToUtf8(e.question_lines[i]));
    for (size_t i = 0; i < 4; ++i) p.answers[i] = put("A: ", cp437ToUtf8(e.answers[i]));
    for (size_t i = 0; i < 2; ++i)
      if (!e.explanation_lines[i].empty())
        p.explanation_lines[i] = put("E: ", cp437ToUtf8(e.explanation_lines[i]));
    where.entries.push_back(p);
  }
  where.last_line = std::max(line, 1);
  if (places != nullptr) *places = std::move(where);
  return text;
}

}  // namespace zarn
