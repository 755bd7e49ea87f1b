#include "bank/import_text.h"

#include <algorithm>
#include <cstdio>

#include "bank/question_bank.h"
#include "console/cp437.h"

namespace zarn {
namespace {

// Characters the screen lacks, and what stands for them, by code point. The
// letters of Latin-1 and Latin Extended-A come from kLatinLetters below.
struct PlainForm {
  char32_t cp;
  std::string_view plain;
};
constexpr PlainForm kPlainForms[] = {
    {0x00A6, "|"},      {0x00A9, "(C)"}, {0x00AD, ""},     {0x00AE, "(R)"},    {0x00B3, "3"},
    {0x00B4, "'"},      {0x00B9, "1"},   {0x00BE, "3/4"},  {0x00DE, "Th"},     {0x00FE, "th"},
    {0x0132, "IJ"},     {0x0133, "ij"},  {0x0149, "'n"},   {0x0152, "OE"},     {0x0153, "oe"},
    {0x02B9, "'"},      {0x02BA, "\""},  {0x02BB, "'"},    {0x02BC, "'"},      {0x02BD, "'"},
    {0x02C6, "^"},      {0x02C8, "'"},   {0x02DC, "~"},    {0x037E, ";"},      {0x03B2, "\u00DF"},
    {0x03BC, "\u00B5"}, {0x200B, ""},    {0x200C, ""},     {0x200D, ""},       {0x200E, ""},
    {0x200F, ""},       {0x2010, "-"},   {0x2011, "-"},    {0x2012, "-"},      {0x2013, "-"},
    {0x2014, "-"},      {0x2015, "-"},   {0x2018, "'"},    {0x2019, "'"},      {0x201A, "'"},
    {0x201B, "'"},      {0x201C, "\""},  {0x201D, "\""},   {0x201E, "\""},     {0x201F, "\""},
    {0x2024, "."},      {0x2025, ".."},  {0x2026, "..."},  {0x202A, ""},       {0x202B, ""},
    {0x202C, ""},       {0x202D, ""},    {0x202E, ""},     {0x2032, "'"},      {0x2033, "\""},
    {0x2035, "'"},      {0x2036, "\""},  {0x2039, "<"},    {0x203A, ">"},      {0x2043, "-"},
    {0x2044, "/"},      {0x2060, ""},    {0x2061, ""},     {0x2062, ""},       {0x2063, ""},
    {0x2064, ""},       {0x2066, ""},    {0x2067, ""},     {0x2068, ""},       {0x2069, ""},
    {0x20AC, "EUR"},    {0x2116, "No."}, {0x2122, "(TM)"}, {0x2126, "\u03A9"}, {0x2153, "1/3"},
    {0x2154, "2/3"},    {0x2155, "1/5"}, {0x2156, "2/5"},  {0x2157, "3/5"},    {0x2158, "4/5"},
    {0x2159, "1/6"},    {0x215A, "5/6"}, {0x215B, "1/8"},  {0x215C, "3/8"},    {0x215D, "5/8"},
    {0x215E, "7/8"},    {0x2194, "<->"}, {0x21D0, "<="},   {0x21D2, "=>"},     {0x21D4, "<=>"},
    {0x2211, "\u03A3"}, {0x2212, "-"},   {0x2215, "/"},    {0x2217, "*"},      {0x2223, "|"},
    {0x2236, ":"},      {0x223C, "~"},   {0xFE0E, ""},     {0xFE0F, ""},       {0xFEFF, ""},
};
static_assert(std::is_sorted(std::begin(kPlainForms), std::end(kPlainForms),
                             [](const PlainForm& a, const PlainForm& b) { return a.cp < b.cp; }));

// The letter under each accent of U+00C0 to U+017F ('.' where kPlainForms or
// code page 437 itself has the answer). Only asked for the letters the screen
// lacks, and for pack ids.
constexpr std::string_view kLatinLetters =
    "AAAAAA.CEEEEIIIIDNOOOOOxOUUUUY.."
    "aaaaaa.ceeeeiiiidnooooo.ouuuuy.y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIiIi..JjKkkLlLlLlL"
    "lLlNnNnNn.NnOoOoOo..RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr char32_t kLatinFirst = 0x00C0;

// A letter followed by a combining accent, as decomposed text writes it,
// and the one character the screen has for the pair.
struct Composition {
  char base;
  char32_t mark;
  char32_t composed;
};
constexpr Composition kCompositions[] = {
    {'A', 0x0308, 0x00C4}, {'A', 0x030A, 0x00C5}, {'C', 0x0327, 0x00C7}, {'E', 0x0301, 0x00C9},
    {'N', 0x0303, 0x00D1}, {'O', 0x0308, 0x00D6}, {'U', 0x0308, 0x00DC}, {'a', 0x0300, 0x00E0},
    {'a', 0x0301, 0x00E1}, {'a', 0x0302, 0x00E2}, {'a', 0x0308, 0x00E4}, {'a', 0x030A, 0x00E5},
    {'c', 0x0327, 0x00E7}, {'e', 0x0300, 0x00E8}, {'e', 0x0301, 0x00E9}, {'e', 0x0302, 0x00EA},
    {'e', 0x0308, 0x00EB}, {'i', 0x0300, 0x00EC}, {'i', 0x0301, 0x00ED}, {'i', 0x0302, 0x00EE},
    {'i', 0x0308, 0x00EF}, {'n', 0x0303, 0x00F1}, {'o', 0x0300, 0x00F2}, {'o', 0x0301, 0x00F3},
    {'o', 0x0302, 0x00F4}, {'o', 0x0308, 0x00F6}, {'u', 0x0300, 0x00F9}, {'u', 0x0301, 0x00FA},
    {'u', 0x0302, 0x00FB}, {'u', 0x0308, 0x00FC}, {'y', 0x0308, 0x00FF},
};

constexpr std::string_view kPrintableAscii =
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// Words that lean on the word after them: a row that ends on one reads as
// cut off.
constexpr std::string_view kBindingWords[] = {
    "a",    "an",   "the",  "of",    "to",    "in",   "on", "at",   "by",    "for",   "from",
    "with", "into", "onto", "upon",  "about", "and",  "or", "nor",  "but",   "as",    "than",
    "its",  "his",  "her",  "their", "our",   "your", "my", "this", "these", "those", "whose",
    "no",   "not",  "per",  "via",   "de",    "la",   "le", "el",   "du",    "von",   "van"};

bool isCombiningMark(char32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

bool isLineBreak(char32_t cp) {
  return (cp >= 0x0A && cp <= 0x0D) || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
}

bool isBlank(char32_t cp) {
  return isLineBreak(cp) || cp == 0x09 || cp == 0x20 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Characters that must not reach a terminal as they are: they move the
// cursor, change the direction of the text, or join what follows.
bool isHiddenOrControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || isCombiningMark(cp) ||
         (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x206F) || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE007F) || cp > 0x10FFFF;
}

// The plain form of a character the screen lacks, without asking the screen.
std::optional<std::string_view> lookupPlainForm(char32_t cp) {
  const auto* it = std::lower_bound(std::begin(kPlainForms), std::end(kPlainForms), cp,
                                    [](const PlainForm& f, char32_t c) { return f.cp < c; });
  if (it != std::end(kPlainForms) && it->cp == cp) return it->plain;
  if (cp >= kLatinFirst && cp < kLatinFirst + kLatinLetters.size()) {
    const size_t i = cp - kLatinFirst;
    if (kLatinLetters[i] != '.') return kLatinLetters.substr(i, 1);
  }
  if (cp >= 0xFF01 && cp <= 0xFF5E) return kPrintableAscii.substr(cp - 0xFF00, 1);
  return std::nullopt;
}

// The screen's byte for `cp`, never byte 29, which moves the cursor.
std::optional<unsigned char> screenByte(char32_t cp) {
  const auto b = unicodeToCp437(cp);
  if (!b || *b == 29) return std::nullopt;
  return b;
}

std::optional<char32_t> compose(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions)
    if (static_cast<char32_t>(c.base) == base && c.mark == mark) return c.composed;
  return std::nullopt;
}

bool isBindingWord(std::string_view word) {
  for (std::string_view b : kBindingWords) {
    if (b.size() != word.size()) continue;
    bool same = true;
    for (size_t i = 0; i < b.size() && same; ++i) {
      char c = word[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == b[i];
    }
    if (same) return true;
  }
  return false;
}

// How much longer than the balanced break a row may be to end a sentence,
// or a clause, there.
long phraseBonus(std::string_view row) {
  if (row.empty()) return 0;
  if (std::string_view(".?!").find(row.back()) != std::string_view::npos) return 20;
  if (std::string_view(",;:)").find(row.back()) != std::string_view::npos) return 8;
  return 0;
}

// The capital of a code page 437 byte: the screen's own when it has one,
// else the plain letter; "" for ß's two letters handled by the caller.
std::string_view capitalOf(unsigned char b) {
  static constexpr struct {
    unsigned char lower;
    std::string_view upper;
  } kCapitals[] = {
      {0x81, "\x9A"}, {0x82, "\x90"}, {0x83, "A"},    {0x84, "\x8E"}, {0x85, "A"}, {0x86, "\x8F"},
      {0x87, "\x80"}, {0x88, "E"},    {0x89, "E"},    {0x8A, "E"},    {0x8B, "I"}, {0x8C, "I"},
      {0x8D, "I"},    {0x91, "\x92"}, {0x93, "O"},    {0x94, "\x99"}, {0x95, "O"}, {0x96, "U"},
      {0x97, "U"},    {0x98, "Y"},    {0xA0, "A"},    {0xA1, "I"},    {0xA2, "O"}, {0xA3, "U"},
      {0xA4, "\xA5"}, {0xE1, "SS"},   {0xE5, "\xE4"},
  };
  for (const auto& c : kCapitals)
    if (c.lower == b) return c.upper;
  return {};
}

std::string hexCode(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace

std::optional<std::string_view> plainFormOf(char32_t cp) {
  if (screenByte(cp)) return std::nullopt;
  return lookupPlainForm(cp);
}

ScreenText toScreenText(std::string_view utf8) {
  ScreenText out;
  out.bytes.reserve(utf8.size());
  bool blank = false;
  bool line_break = false;
  // The last character written, while a combining accent may still join it.
  char32_t last = 0;
  size_t last_start = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const size_t at = pos;
    const std::optional<char32_t> decoded = decodeUtf8(utf8, &pos);
    if (!decoded) {
      out.unshowable.push_back({at, static_cast<unsigned char>(utf8[at]), true});
      pos = at + 1;
      last = 0;
      continue;
    }
    const char32_t cp = *decoded;
    if (isBlank(cp)) {
      blank = true;
      line_break = line_break || isLineBreak(cp);
      last = 0;
      continue;
    }
    if (isCombiningMark(cp)) {
      const std::optional<char32_t> composed = last ? compose(last, cp) : std::nullopt;
      if (composed) {
        out.bytes.resize(last_start);
        out.bytes += static_cast<char>(*screenByte(*composed));
      } else {
        out.replaced.push_back({at, cp});  // the accent goes; its letter stays
      }
      last = 0;
      continue;
    }
    std::string piece;
    if (const auto b = screenByte(cp)) {
      piece = static_cast<char>(*b);
    } else if (const auto plain = lookupPlainForm(cp)) {
      // Every plain form is itself text the screen shows.
      piece = utf8ToCp437(*plain).value_or("");
      out.replaced.push_back({at, cp});
    } else {
      out.unshowable.push_back({at, cp});
      last = 0;
      continue;
    }
    if (piece.empty()) continue;  // an invisible character left out
    if (blank && !out.bytes.empty()) out.bytes += line_break ? '\n' : ' ';
    blank = line_break = false;
    last_start = out.bytes.size();
    last = cp < 0x80 ? cp : 0;
    out.bytes += piece;
  }
  return out;
}

std::string describeChar(const TextChar& c) {
  char buf[40];
  if (c.malformed) {
    std::snprintf(buf, sizeof buf, "the byte 0x%02X (not UTF-8)", static_cast<unsigned>(c.cp));
    return buf;
  }
  if (isHiddenOrControl(c.cp)) return hexCode(c.cp);
  std::string s = "\"";
  appendUtf8(s, c.cp);
  return s + "\" (" + hexCode(c.cp) + ")";
}

std::string printableText(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = pos;
    const std::optional<char32_t> cp = decodeUtf8(text, &pos);
    char buf[16];
    if (!cp) {
      std::snprintf(buf, sizeof buf, "<0x%02X>", static_cast<unsigned char>(text[at]));
      out += buf;
      pos = at + 1;
    } else if (isHiddenOrControl(*cp)) {
      out += "<" + hexCode(*cp) + ">";
    } else {
      appendUtf8(out, *cp);
    }
  }
  return out;
}

std::string oneRow(std::string_view text) {
  std::string row(text);
  std::replace(row.begin(), row.end(), '\n', ' ');
  return row;
}

std::optional<std::array<std::string, 2>> breakIntoRows(std::string_view text, size_t width) {
  const size_t newline = text.find('\n');
  if (newline != std::string_view::npos && text.find('\n', newline + 1) == std::string_view::npos &&
      newline <= width && text.size() - newline - 1 <= width) {
    return std::array<std::string, 2>{std::string(text.substr(0, newline)),
                                      std::string(text.substr(newline + 1))};
  }
  if (text.size() > 2 * width + 1) return std::nullopt;
  const std::string row = oneRow(text);
  if (row.size() <= width) return std::array<std::string, 2>{row, ""};

  // A row that ends on a binding word is taken only when nothing else fits.
  constexpr long kBindingPenalty = 1000;
  std::optional<size_t> best;
  long best_cost = 0;
  for (size_t blank = row.find(' '); blank != std::string::npos; blank = row.find(' ', blank + 1)) {
    const size_t first = blank;
    const size_t second = row.size() - blank - 1;
    if (first > width || second > width) continue;
    const std::string_view row1(row.data(), first);
    const size_t word_start = row1.rfind(' ');
    const std::string_view last_word =
        row1.substr(word_start == std::string_view::npos ? 0 : word_start + 1);
    long cost = static_cast<long>(std::max(first, second));
    if (isBindingWord(last_word)) cost += kBindingPenalty;
    cost -= phraseBonus(row1);
    // On a tie the later break wins: a longer row 1 reads better.
    if (!best || cost <= best_cost) {
      best = blank;
      best_cost = cost;
    }
  }
  if (!best) return std::nullopt;
  return std::array<std::string, 2>{row.substr(0, *best), row.substr(*best + 1)};
}

Heading headingFromCategory(std::string_view text) {
  std::string capitals;
  for (const char c : oneRow(text)) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') {
      capitals += static_cast<char>(b - 'a' + 'A');
    } else if (const std::string_view upper = capitalOf(b); !upper.empty()) {
      capitals += upper;
    } else {
      capitals += c;
    }
  }
  Heading heading;
  if (capitals.size() <= kHeadingWidth) {
    heading.text = capitals;
    return heading;
  }
  heading.shortened = true;
  const size_t colon = capitals.rfind(": ");
  if (colon != std::string::npos && capitals.size() - colon - 2 <= kHeadingWidth) {
    heading.text = capitals.substr(colon + 2);
    return heading;
  }
  // The first words that fit, without a dangling joiner or mark at the end.
  std::string fitted = capitals.substr(0, kHeadingWidth + 1);
  const size_t cut = fitted.rfind(' ');
  fitted.resize(cut == std::string::npos ? 0 : cut);
  while (!fitted.empty()) {
    const size_t start = fitted.rfind(' ');
    const std::string_view last =
        std::string_view(fitted).substr(start == std::string::npos ? 0 : start + 1);
    const bool mark_only = last.find_first_not_of("&-+/:,;") == std::string_view::npos;
    if (!mark_only && !isBindingWord(last)) break;
    fitted.resize(start == std::string::npos ? 0 : start);
  }
  while (!fitted.empty() && std::string_view(":,;-").find(fitted.back()) != std::string_view::npos)
    fitted.pop_back();
  heading.text = fitted;
  return heading;
}

std::string packIdFromTitle(std::string_view utf8_title) {
  constexpr size_t kLongestId = 40;
  std::string id;
  bool hyphen = false;
  size_t pos = 0;
  while (pos < utf8_title.size()) {
    const size_t at = pos;
    std::optional<char32_t> cp = decodeUtf8(utf8_title, &pos);
    if (!cp) {
      pos = at + 1;
      cp = U' ';
    }
    std::string letters;
    if (*cp < 0x80) {
      letters = static_cast<char>(*cp);
    } else if (*cp == 0xC6 || *cp == 0xE6) {
      letters = "ae";
    } else if (*cp == 0xDF) {
      letters = "ss";
    } else if (const auto plain = lookupPlainForm(*cp)) {
      letters = *plain;
    }
    for (char c : letters) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        if (hyphen && !id.empty()) id += '-';
        hyphen = false;
        id += c;
      } else if (c != '\'') {
        hyphen = true;
      }
    }
    if (letters.empty()) hyphen = true;
  }
  if (id.size() > kLongestId) {
    id.resize(kLongestId);
    const size_t last = id.rfind('-');
    if (last != std::string::npos && last > kLongestId / 2) id.resize(last);
    while (!id.empty() && id.back() == '-') id.pop_back();
  }
  return id.empty() ? "imported" : id;
}

}  // namespace zarn
