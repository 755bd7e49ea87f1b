#include "bank/pack_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bank/text_words.h"
#include "console/cp437.h"

namespace zarn {

namespace {

// A run of words, by their stems' numbers.
using Run = std::vector<int>;

constexpr std::array<int, 3> kWrongAnswers = {1, 2, 3};

struct RunHash {
  size_t operator()(const Run& run) const {
    size_t h = run.size();
    for (const int w : run) h = h * 1000003u ^ static_cast<size_t>(w);
    return h;
  }
};

// An answer read as an amount: its value in the unit of its kind ("1.4
// metres" and "90 centimetres" are both lengths, in metres) and that kind:
// the words after the number, singular, or the unit's dimension.
struct Amount {
  double value = 0;
  std::string kind;
};

std::optional<Amount> amountOf(std::string_view answer) {
  static constexpr std::array<std::string_view, 19> kOnes = {
      "one",     "two",     "three",     "four",     "five",    "six",      "seven",
      "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen", "fourteen",
      "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static constexpr std::array<std::string_view, 8> kTens = {
      "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  struct Unit {
    std::string_view name;
    std::string_view kind;
    double scale;
  };
  static constexpr std::array<Unit, 16> kUnits = {{
      {"millimetre", "length", 0.001},
      {"mm", "length", 0.001},
      {"centimetre", "length", 0.01},
      {"cm", "length", 0.01},
      {"metre", "length", 1},
      {"m", "length", 1},
      {"kilometre", "length", 1000},
      {"km", "length", 1000},
      {"second", "time", 1},
      {"minute", "time", 60},
      {"hour", "time", 3600},
      {"day", "time", 86400},
      {"night", "time", 86400},
      {"week", "time", 604800},
      {"month", "time", 2629800},
      {"year", "time", 31557600},
  }};
  // Most answers are no amounts: tell them by their first word before
  // anything is copied (the check reads every answer of a big pack).
  const size_t head_end = std::min(answer.find(' '), answer.size());
  if (head_end == 0 || head_end > 16) return std::nullopt;
  if (!isDigitByte(static_cast<unsigned char>(answer[0]))) {
    char head[16];
    for (size_t i = 0; i < head_end; ++i)
      head[i] = static_cast<char>(lowerByte(static_cast<unsigned char>(answer[i])));
    const std::string_view word(head, head_end);
    if (std::find(kOnes.begin(), kOnes.end(), word) == kOnes.end() &&
        std::find(kTens.begin(), kTens.end(), word.substr(0, word.find('-'))) == kTens.end())
      return std::nullopt;
  }
  const std::string lower = lowerText(answer);
  std::vector<std::string_view> words;
  for (size_t at = 0; at < lower.size();) {
    const size_t end = std::min(lower.find(' ', at), lower.size());
    if (end > at) words.push_back(std::string_view(lower).substr(at, end - at));
    at = end + 1;
  }
  if (words.empty()) return std::nullopt;
  double value = 0;
  const std::string_view head = words[0];
  if (isDigitByte(static_cast<unsigned char>(head[0]))) {
    std::string figures;
    for (const char c : head) {
      if (c == ',') continue;
      if (!isDigitByte(static_cast<unsigned char>(c)) && c != '.') return std::nullopt;
      figures += c;
    }
    value = std::strtod(figures.c_str(), nullptr);
  } else {
    // "seven", "twenty", "twenty-four"
    const size_t hyphen = head.find('-');
    const std::string_view tens = head.substr(0, hyphen);
    const auto ten = std::find(kTens.begin(), kTens.end(), tens);
    const auto one = std::find(kOnes.begin(), kOnes.end(), head);
    if (one != kOnes.end()) {
      value = static_cast<double>(one - kOnes.begin() + 1);
    } else if (ten != kTens.end()) {
      value = 10.0 * static_cast<double>(ten - kTens.begin() + 2);
      if (hyphen != std::string_view::npos) {
        const auto unit = std::find(kOnes.begin(), kOnes.begin() + 9, head.substr(hyphen + 1));
        if (unit == kOnes.begin() + 9) return std::nullopt;
        value += static_cast<double>(unit - kOnes.begin() + 1);
      }
    } else {
      return std::nullopt;
    }
  }
  size_t w = 1;
  for (; w < words.size(); ++w) {
    if (words[w] == "hundred")
      value *= 100;
    else if (words[w] == "thousand")
      value *= 1e3;
    else if (words[w] == "million")
      value *= 1e6;
    else if (words[w] == "billion")
      value *= 1e9;
    else
      break;
  }
  std::string kind;
  for (; w < words.size(); ++w) {
    std::string_view word = words[w];
    if (word.size() > 3 && word.ends_with('s')) word.remove_suffix(1);
    const auto unit =
        std::find_if(kUnits.begin(), kUnits.end(), [&](const Unit& u) { return u.name == word; });
    if (unit != kUnits.end() && kind.empty()) {
      value *= unit->scale;
      kind = unit->kind;
      continue;
    }
    if (!kind.empty()) kind += ' ';
    kind += word;
  }
  return Amount{value, kind};
}

// The texts of an entry the rules read. The two question lines are read as
// one text (joined by a blank), and so are the two explanation lines.
constexpr int kHeadingSlot = 0;
constexpr int kQuestionSlot = 1;
constexpr int kExplanationSlot = 2;
constexpr int kFirstAnswerSlot = 3;  // answers 1 to 4 follow
constexpr int kSlots = kFirstAnswerSlot + 4;

struct Word {
  int stem = 0;
  uint32_t offset = 0;     // of the word in its text
  bool capital = false;    // it starts with a capital letter
  bool has_upper = false;  // any of its letters is a capital
  bool capitals = false;   // it has letters and every one is a capital
  bool broken = false;     // see RawWord
  bool stop = false;       // a stop word, passed over as content
};

// A text the rules read, its words in the analysis' flat arrays.
struct Text {
  std::string_view bytes;
  uint32_t word_begin = 0, word_end = 0;        // in words_
  uint32_t content_begin = 0, content_end = 0;  // in content_ and content_at_
};

// A name in a text: its stems, and the offset of its first word.
struct Name {
  Run stems;
  uint32_t offset = 0;
};

// A text in double quotes for a message (a title has its own).
std::string quoted(std::string_view screen_bytes) {
  if (isQuotedTitle(screen_bytes)) return cp437ToUtf8(screen_bytes);
  return "\"" + cp437ToUtf8(screen_bytes) + "\"";
}

// The guide in the screen's bytes: what code page 437 lacks becomes a blank.
std::string screenBytesOf(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const std::optional<char32_t> cp = decodeUtf8(utf8, &pos);
    if (!cp) {
      ++pos;
      out += ' ';
      continue;
    }
    const std::optional<unsigned char> b = unicodeToCp437(*cp);
    out += b && *cp >= 0x20 ? static_cast<char>(*b) : ' ';
  }
  return out;
}

// Levenshtein distance with transpositions, given up past `limit`.
int editDistance(std::string_view a, std::string_view b, int limit) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  if (std::abs(n - m) > limit) return limit + 1;
  std::vector<int> before(static_cast<size_t>(m) + 1), prev(static_cast<size_t>(m) + 1),
      row(static_cast<size_t>(m) + 1);
  for (int j = 0; j <= m; ++j) prev[static_cast<size_t>(j)] = j;
  for (int i = 1; i <= n; ++i) {
    row[0] = i;
    int best = row[0];
    for (int j = 1; j <= m; ++j) {
      const auto J = static_cast<size_t>(j);
      const int cost = a[static_cast<size_t>(i - 1)] == b[J - 1] ? 0 : 1;
      int d = std::min({prev[J] + 1, row[J - 1] + 1, prev[J - 1] + cost});
      if (i > 1 && j > 1 && a[static_cast<size_t>(i - 1)] == b[J - 2] &&
          a[static_cast<size_t>(i - 2)] == b[J - 1]) {
        d = std::min(d, before[J - 2] + 1);
      }
      row[J] = d;
      best = std::min(best, d);
    }
    if (best > limit) return limit + 1;
    std::swap(before, prev);
    std::swap(prev, row);
  }
  return prev[static_cast<size_t>(m)];
}

// The kind of an answer, for alone-of-its-kind.
enum class Kind { Title, Number, Name, Word, Phrase };

std::string_view kindName(Kind kind, bool plural) {
  switch (kind) {
    case Kind::Title:
      return plural ? "titles" : "a title";
    case Kind::Number:
      return plural ? "numbers" : "a number";
    case Kind::Name:
      return plural ? "names" : "a name";
    case Kind::Word:
      return plural ? "single words" : "a single word";
    case Kind::Phrase:
      return plural ? "phrases" : "a phrase";
  }
  return "";
}

class Analysis {
 public:
  Analysis(const QuestionBank& bank, const PackPlaces& places, const RuleOptions& options,
           Findings& findings)
      : bank_(bank), places_(places), findings_(findings) {
    const size_t n = bank.entries.size();
    texts_.resize(n * kSlots);
    // Reserved whole, so that the texts' views into them never move.
    joined_.reserve(2 * n);
    lower_answers_.reserve(4 * n);
    words_.reserve(n * 40);
    content_.reserve(n * 28);
    content_at_.reserve(n * 28);
    stem_ids_.reserve(n * 4 + 1024);
    for (size_t i = 0; i < n; ++i) {
      const QuestionEntry& e = bank.entries[i];
      text(i, kHeadingSlot).bytes = e.category_heading;
      joined_.push_back(e.question_lines[0] + ' ' + e.question_lines[1]);
      text(i, kQuestionSlot).bytes = joined_.back();
      joined_.push_back(e.explanation_lines[0] + ' ' + e.explanation_lines[1]);
      text(i, kExplanationSlot).bytes = joined_.back();
      for (size_t a = 0; a < 4; ++a) {
        text(i, kFirstAnswerSlot + static_cast<int>(a)).bytes = e.answers[a];
        lower_answers_.push_back(lowerText(e.answers[a]));
        titles_.push_back(isQuotedTitle(e.answers[a]));
      }
    }
    for (Text& t : texts_) tokenize(t);
    has_guide_ = !options.guide.empty();
    guide_bytes_ = screenBytesOf(options.guide);
    guide_.bytes = guide_bytes_;
    tokenize(guide_);
    // The words of the bank's title that can point at something: a number
    // or a short word there ("Vol.1") points at nothing.
    title_bytes_ = screenBytesOf(bank.header.title);
    Text title;
    title.bytes = title_bytes_;
    tokenize(title);
    for (const int w : content(title))
      if (stem(w).size() >= 4 && std::all_of(stem(w).begin(), stem(w).end(), [](char c) {
            return isLetterByte(static_cast<unsigned char>(c));
          }))
        in_view_.push_back(w);
    // A stem is a word (not a name) once the bank or its guide writes it in
    // lower case.
    lower_.assign(stem_names_.size(), false);
    for (const Text* t : {&guide_, &title})
      for (const Word& w : words(*t))
        if (!w.has_upper) lower_[static_cast<size_t>(w.stem)] = true;
    for (const Text& t : texts_)
      for (const Word& w : words(t))
        if (!w.has_upper) lower_[static_cast<size_t>(w.stem)] = true;
    (void)title;
    // Where each stem shows: in which texts, each once, by stem.
    occurrence_start_.assign(stem_names_.size() + 1, 0);
    const auto each_occurrence = [&](const auto& take) {
      for (size_t t = 0; t < texts_.size(); ++t) {
        const auto c = content(texts_[t]);
        for (size_t k = 0; k < c.size(); ++k)
          if (std::find(c.begin(), c.begin() + static_cast<long>(k), c[k]) ==
              c.begin() + static_cast<long>(k))
            take(c[k], t);
      }
    };
    each_occurrence([&](int w, size_t) { ++occurrence_start_[static_cast<size_t>(w) + 1]; });
    for (size_t w = 1; w < occurrence_start_.size(); ++w)
      occurrence_start_[w] += occurrence_start_[w - 1];
    occurrences_.resize(occurrence_start_.back());
    std::vector<uint32_t> filled(occurrence_start_.begin(), occurrence_start_.end() - 1);
    each_occurrence([&](int w, size_t t) {
      occurrences_[filled[static_cast<size_t>(w)]++] = static_cast<uint32_t>(t);
    });
    // The keys of every answer, as told-elsewhere and right-elsewhere read
    // them.
    answer_keys_.resize(4 * n);
    for (size_t i = 0; i < n; ++i)
      for (int a = 0; a < 4; ++a) answer_keys_[4 * i + static_cast<size_t>(a)] = keys(answer(i, a));
    same_keys_.reserve(4 * n);
    for (size_t i = 0; i < n; ++i)
      for (int a = 0; a < 4; ++a) same_keys_.push_back(sameKey(i, a));
    // A capitalised word inside a sentence is written as a name; one that
    // opens a sentence may be any word, and a heading's capitals say nothing.
    named_.assign(stem_names_.size(), false);
    const auto note_named = [&](const Text& t) {
      for (const Word& w : words(t))
        if (w.capital && !w.capitals && !opensSentence(t.bytes, w.offset))
          named_[static_cast<size_t>(w.stem)] = true;
    };
    note_named(guide_);
    for (const Text& t : texts_) note_named(t);
  }

  void run() {
    repeatedAnswers();
    duplicateEntries();
    toldElsewhere();
    pointsAtAnswer();
    rightElsewhere();
    if (has_guide_) borrowedOrReusedNames();
    gapLengths();
    rowBreaks();
    longestAndShortest();
    numbersAtTheEnds();
    closedSets();
    sameOptions();
    learnedTokens();
    namesOnOneSide();
    aloneOfItsKind();
    nearNames();
    tiesElsewhere();
  }

 private:
  size_t entries() const { return bank_.entries.size(); }
  Text& text(size_t entry, int slot) { return texts_[entry * kSlots + static_cast<size_t>(slot)]; }
  const Text& text(size_t entry, int slot) const {
    return texts_[entry * kSlots + static_cast<size_t>(slot)];
  }
  const Text& answer(size_t entry, int a) const { return text(entry, kFirstAnswerSlot + a); }
  const std::string& lowerAnswer(size_t entry, int a) const {
    return lower_answers_[4 * entry + static_cast<size_t>(a)];
  }
  bool isTitle(size_t entry, int a) const { return titles_[4 * entry + static_cast<size_t>(a)]; }
  const std::vector<Run>& keysOf(size_t entry, int a) const {
    return answer_keys_[4 * entry + static_cast<size_t>(a)];
  }
  const std::string& stem(int id) const { return stem_names_[static_cast<size_t>(id)]; }

  std::span<const Word> words(const Text& t) const {
    return std::span<const Word>(words_).subspan(t.word_begin, t.word_end - t.word_begin);
  }
  std::span<const int> content(const Text& t) const {
    return std::span<const int>(content_).subspan(t.content_begin, t.content_end - t.content_begin);
  }
  std::span<const uint32_t> contentAt(const Text& t) const {
    return std::span<const uint32_t>(content_at_)
        .subspan(t.content_begin, t.content_end - t.content_begin);
  }
  Run contentRun(const Text& t) const {
    const auto c = content(t);
    return Run(c.begin(), c.end());
  }
  static bool holds(std::span<const int> words, const Run& run) {
    return !run.empty() &&
           std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
  }

  int intern(const std::string& s) {
    const auto found = stem_ids_.find(s);
    if (found != stem_ids_.end()) return found->second;
    const int id = static_cast<int>(stem_names_.size());
    stem_ids_.emplace(s, id);
    stem_names_.push_back(s);
    stop_.push_back(s.empty() || isStopWord(s));
    uint32_t prefix = 0;
    if (s.size() >= 4)
      for (size_t k = 0; k < 4; ++k) prefix = prefix << 8 | static_cast<unsigned char>(s[k]);
    prefix_.push_back(prefix);
    StemLook look;
    look.prefix = prefix;
    look.size = static_cast<uint32_t>(s.size());
    if (s.size() >= 3)
      for (size_t k = 0; k < 3; ++k)
        look.opening = look.opening << 8 | static_cast<unsigned char>(s[k]);
    for (const int g : meaningGroupsOf(s)) look.groups |= uint64_t{1} << (g % 64);
    looks_.push_back(look);
    tie_word_.push_back(s.size() >= 3 && !isGenericWord(s));
    return id;
  }

  void tokenize(Text& t) {
    t.word_begin = static_cast<uint32_t>(words_.size());
    t.content_begin = static_cast<uint32_t>(content_.size());
    rawWordsInto(t.bytes, &raw_words_);
    for (const RawWord& raw : raw_words_) {
      Word w;
      stemWordInto(raw.text, &scratch_);
      w.stem = intern(scratch_);
      w.offset = static_cast<uint32_t>(raw.offset);
      w.capital = isUpperByte(static_cast<unsigned char>(raw.text.front()));
      bool lower_letter = false;
      for (const char c : raw.text) {
        const auto b = static_cast<unsigned char>(c);
        w.has_upper = w.has_upper || isUpperByte(b);
        lower_letter = lower_letter || (isLetterByte(b) && !isUpperByte(b));
      }
      w.capitals = w.has_upper && !lower_letter;
      w.broken = raw.broken;
      w.stop = stop_[static_cast<size_t>(w.stem)];
      if (!w.stop) {
        content_.push_back(w.stem);
        content_at_.push_back(w.offset);
      }
      words_.push_back(w);
    }
    t.word_end = static_cast<uint32_t>(words_.size());
    t.content_end = static_cast<uint32_t>(content_.size());
  }

  // The word of `t` as written at `offset`.
  static std::string_view wordAt(const Text& t, size_t offset) {
    size_t end = offset;
    while (end < t.bytes.size() && (isAlnumByte(static_cast<unsigned char>(t.bytes[end])) ||
                                    (t.bytes[end] == '\'' && end + 1 < t.bytes.size() &&
                                     isAlnumByte(static_cast<unsigned char>(t.bytes[end + 1])))))
      ++end;
    return t.bytes.substr(offset, end - offset);
  }

  std::span<const uint32_t> occurrences(int stem_id) const {
    const auto w = static_cast<size_t>(stem_id);
    return std::span<const uint32_t>(occurrences_)
        .subspan(occurrence_start_[w], occurrence_start_[w + 1] - occurrence_start_[w]);
  }

  // The texts that may hold `run`: those with its rarest word.
  std::span<const uint32_t> textsWithAll(const Run& run) const {
    std::span<const uint32_t> fewest = occurrences(run[0]);
    for (const int w : run)
      if (occurrences(w).size() < fewest.size()) fewest = occurrences(w);
    return fewest;
  }

  bool isLower(int stem_id) const { return lower_[static_cast<size_t>(stem_id)]; }

  // Runs of capitalised words in a text, split at a word that is not one
  // and at a mark. `names_only`: only words the bank never writes in lower
  // case count (the names in an answer); otherwise that holds for the
  // text's first word alone, which may just open a sentence.
  std::vector<Name> capitalRuns(const Text& t, bool names_only) const {
    std::vector<Name> runs;
    bool open = false;
    const auto ws = words(t);
    for (size_t i = 0; i < ws.size(); ++i) {
      const Word& w = ws[i];
      const bool is_name =
          w.capital && !w.stop && (names_only ? !isLower(w.stem) : i > 0 || !isLower(w.stem));
      if (!is_name || w.broken) open = false;
      if (is_name) {
        if (!open) runs.push_back(Name{{}, w.offset});
        runs.back().stems.push_back(w.stem);
        open = true;
      }
    }
    return runs;
  }

  // What makes a right answer recognisable elsewhere: a title as a whole;
  // otherwise each name in it, and for a name of three words or more each
  // pair of neighbours in it. A number or an answer of plain words has none.
  std::vector<Run> keys(const Text& answer_text) const {
    if (isQuotedTitle(answer_text.bytes)) return {contentRun(answer_text)};
    std::vector<Run> found;
    for (const Name& name : capitalRuns(answer_text, true)) {
      found.push_back(name.stems);
      if (name.stems.size() >= 3)
        for (size_t i = 0; i + 1 < name.stems.size(); ++i)
          found.push_back({name.stems[i], name.stems[i + 1]});
    }
    return found;
  }

  // What makes two answers one answer to a player: a title's text, a
  // count's value ("12" is "Twelve"), otherwise the answer's words ("Her
  // father" is "His father"), or its text when it has none. As a hash: two
  // answers that differ meet by chance once in billions of pairs.
  uint64_t sameKey(size_t entry, int a) const {
    uint64_t h = 14695981039346656037ULL;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
    const auto mix_text = [&mix](std::string_view bytes) {
      for (const char c : bytes) mix(static_cast<unsigned char>(c));
    };
    const Text& t = answer(entry, a);
    const auto c = content(t);
    if (isTitle(entry, a)) {
      mix('t');
      mix_text(lowerAnswer(entry, a));
    } else if (const long v = numberValue(t.bytes); v >= 0) {
      mix('n');
      mix(static_cast<uint64_t>(v));
    } else if (c.empty()) {
      mix('x');
      mix_text(lowerAnswer(entry, a));
    } else {
      mix('w');
      for (const int w : c) mix(static_cast<uint64_t>(w) + 256);
    }
    return h;
  }
  uint64_t sameKeyOf(size_t entry, int a) const {
    return same_keys_[4 * entry + static_cast<size_t>(a)];
  }

  // Whether the word at `offset` opens a sentence, a quotation or a clause
  // after a colon: nothing but blanks and one of those marks before it.
  static bool opensSentence(std::string_view text, size_t offset) {
    size_t at = offset;
    while (at > 0 && text[at - 1] == ' ') --at;
    if (at == 0) return true;
    const char before = text[at - 1];
    return before == '.' || before == '!' || before == '?' || before == ':' || before == ';' ||
           before == '"' || before == '(' || before == '|' || before == '*' || before == '-';
  }

  // --- Places ---------------------------------------------------------------

  TextPlace placeOf(size_t entry, int slot, size_t offset) const {
    const EntryPlaces& p = places_.entries[entry];
    const QuestionEntry& e = bank_.entries[entry];
    TextPlace at;
    if (slot == kHeadingSlot) {
      at = p.heading;
    } else if (slot == kQuestionSlot || slot == kExplanationSlot) {
      const auto& lines = slot == kQuestionSlot ? e.question_lines : e.explanation_lines;
      const auto& where = slot == kQuestionSlot ? p.question_lines : p.explanation_lines;
      if (offset > lines[0].size()) {
        at = where[1];
        offset -= lines[0].size() + 1;
      } else {
        at = where[0];
      }
    } else {
      at = p.answers[static_cast<size_t>(slot - kFirstAnswerSlot)];
    }
    if (at.line == 0) return p.heading;
    at.column += static_cast<int>(offset);
    return at;
  }

  int lineOf(size_t entry) const { return places_.entries[entry].heading.line; }

  // A finding at byte `offset` of a text. The message is made only while
  // the findings kept have room for it: a bank can give tens of thousands.
  template <typename Message>
  void add(Rule rule, size_t entry, int slot, size_t offset, const Message& message) {
    if (findings_.full()) return findings_.count(rule);
    const TextPlace at = placeOf(entry, slot, offset);
    findings_.add(rule, at.line, at.column, message());
  }

  // The place of a whole-bank finding: the header's title, or the top.
  template <typename Message>
  void addForBank(Rule rule, const Message& message) {
    const TextPlace title = places_.header[static_cast<size_t>(HeaderField::Title)];
    findings_.add(rule, title.line > 0 ? title.line : 1, 1, message());
  }

  // --- Errors ---------------------------------------------------------------

  void repeatedAnswers() {
    for (size_t i = 0; i < entries(); ++i) {
      for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < a; ++b) {
          if (lowerAnswer(i, b) != lowerAnswer(i, a)) continue;
          add(Rule::RepeatedAnswer, i, kFirstAnswerSlot + a, 0, [&] {
            return "the answer " + quoted(bank_.entries[i].answers[static_cast<size_t>(a)]) +
                   " is given twice (also on line " +
                   std::to_string(places_.entries[i].answers[static_cast<size_t>(b)].line) +
                   "): an entry has four different answers";
          });
          break;
        }
      }
    }
  }

  // The same question with the same right answer, whatever the case and
  // the blanks.
  void duplicateEntries() {
    std::unordered_map<std::string, size_t> first;
    first.reserve(entries());
    std::string key;
    for (size_t i = 0; i < entries(); ++i) {
      key.clear();
      for (const std::string_view part :
           {std::string_view(text(i, kQuestionSlot).bytes), std::string_view("\n"),
            std::string_view(lowerAnswer(i, 0))}) {
        for (const char c : part) {
          if (c == ' ' && (key.empty() || key.back() == ' ' || key.back() == '\n')) continue;
          key += static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
        }
      }
      const auto emplaced = first.try_emplace(key, i);
      const size_t earlier = emplaced.first->second;
      if (!emplaced.second) {
        add(Rule::DuplicateEntry, i, kHeadingSlot, 0, [&] {
          return "the same question and right answer as the entry at line " +
                 std::to_string(lineOf(earlier));
        });
      }
    }
  }

  // --- Give-aways -------------------------------------------------------------

  // Every place where another entry shows an entry's right answer: in its
  // heading, question, explanation or inside one of its answers. The same
  // answer offered again as a choice tells nothing, so it does not count.
  // One finding for each text that tells, however many entries share the
  // answer it tells.
  void toldElsewhere() {
    std::unordered_map<Run, std::vector<size_t>, RunHash> owners;
    std::vector<Run> order;
    for (size_t i = 0; i < entries(); ++i) {
      for (const Run& key : keysOf(i, 0)) {
        if (key.empty()) continue;
        std::vector<size_t>& list = owners[key];
        if (list.empty()) order.push_back(key);
        if (list.empty() || list.back() != i) list.push_back(i);
      }
    }
    for (const Run& key : order) {
      const std::vector<size_t>& told_by_key = owners[key];
      for (const size_t t : textsWithAll(key)) {
        const size_t j = t / kSlots;
        const int slot = static_cast<int>(t % kSlots);
        const Text& told = texts_[t];
        const auto told_words = content(told);
        const auto found =
            std::search(told_words.begin(), told_words.end(), key.begin(), key.end());
        if (found == told_words.end()) continue;
        std::vector<size_t> whose;
        for (const size_t i : told_by_key) {
          if (i == j) continue;
          if (slot >= kFirstAnswerSlot && told.bytes == bank_.entries[i].answers[0]) continue;
          whose.push_back(i);
        }
        if (whose.empty()) continue;
        add(Rule::ToldElsewhere, j, slot,
            contentAt(told)[static_cast<size_t>(found - told_words.begin())], [&] {
              return "this tells " + quoted(bank_.entries[whose[0]].answers[0]) + ", " +
                     rightAnswerOf(whose);
            });
      }
    }
  }

  // "the right answer of the entry at line 12" (", and of 3 more").
  std::string rightAnswerOf(const std::vector<size_t>& whose) const {
    std::string text = "the right answer of the entry at line " + std::to_string(lineOf(whose[0]));
    if (whose.size() > 1) text += " and of " + std::to_string(whose.size() - 1) + " more";
    return text;
  }

  // Two stems point at each other when they are the same word, when one of
  // five letters or more is part of the other ("novelle" in "zarnovelle"),
  // when they open on the same four letters ("pelloe" for "pellam"), when a
  // short one opens a much longer one ("fog" in "fogwright", not "sea" in
  // "season"), or when they call each other up by meaning ("voice" and
  // "whisper").
  bool related(int x, int y) const {
    if (x == y) return true;
    const StemLook& lx = looks_[static_cast<size_t>(x)];
    const StemLook& ly = looks_[static_cast<size_t>(y)];
    if (lx.prefix != 0 && lx.prefix == ly.prefix) return true;
    if ((lx.groups & ly.groups) != 0) return true;
    const uint32_t shorter = std::min(lx.size, ly.size);
    const uint32_t longer = std::max(lx.size, ly.size);
    // Four letters or more opening both are caught above.
    if (shorter == 3 && longer >= 7 && lx.opening == ly.opening) return true;
    if (shorter < 5 || longer == shorter) return false;
    const std::string& a = stem(x);
    const std::string& b = stem(y);
    return a.size() < b.size() ? b.find(a) != std::string::npos : a.find(b) != std::string::npos;
  }

  bool shares(const Text& answer_text, int q) const {
    const auto c = content(answer_text);
    return std::any_of(c.begin(), c.end(), [&](int w) { return related(w, q); });
  }

  // The words a question has in view: its heading and its rows, and the
  // bank's title. Each once, with where it first shows (-1: the title).
  const std::vector<std::pair<int, std::pair<int, uint32_t>>>& wordsInView(size_t i) {
    std::vector<std::pair<int, std::pair<int, uint32_t>>>& seen = in_view_scratch_;
    seen.clear();
    const auto add_word = [&](int w, int slot, uint32_t offset) {
      for (const auto& s : seen)
        if (s.first == w) return;
      seen.push_back({w, {slot, offset}});
    };
    for (const int slot : {kHeadingSlot, kQuestionSlot}) {
      const Text& t = text(i, slot);
      const auto c = content(t);
      const auto at = contentAt(t);
      for (size_t k = 0; k < c.size(); ++k) add_word(c[k], slot, at[k]);
    }
    for (const int w : in_view_) add_word(w, -1, 0);
    return seen;
  }

  // A word of the heading or question (or of the bank's title, always in
  // view) that the right answer shares with none of the wrong ones; and,
  // the other way round, one that a single wrong answer echoes.
  void pointsAtAnswer() {
    for (size_t i = 0; i < entries(); ++i) {
      std::array<bool, 4> echoed = {};  // one finding for a wrong answer, however many words
      for (const auto& in_view : wordsInView(i)) {
        const int q = in_view.first;
        const std::pair<int, uint32_t> where = in_view.second;
        int sharing = 0;
        int last = -1;
        for (int a = 0; a < 4; ++a) {
          if (shares(answer(i, a), q)) {
            ++sharing;
            last = a;
          }
        }
        if (sharing != 1) continue;
        const auto word = [&] {
          return "\"" +
                 cp437ToUtf8(where.first < 0 ? stem(q)
                                             : wordAt(text(i, where.first), where.second)) +
                 "\"";
        };
        const int slot = where.first < 0 ? kQuestionSlot : where.first;
        const uint32_t offset = where.first < 0 ? 0 : where.second;
        if (last == 0) {
          add(Rule::PointsAtAnswer, i, slot, offset, [&] {
            return word() + " points at the right answer " + quoted(bank_.entries[i].answers[0]) +
                   ", and at no wrong one";
          });
        } else if (!echoed[static_cast<size_t>(last)]) {
          echoed[static_cast<size_t>(last)] = true;
          add(Rule::QuestionEcho, i, kFirstAnswerSlot + last, 0, [&] {
            return word() +
                   " of the question is echoed by this wrong answer alone: a player learns "
                   "to tell it";
          });
        }
      }
    }
  }

  // Every wrong answer that holds the right answer of another entry, or its
  // name, or is held by it, without being the same answer: "Tessary Point
  // Studios" beside "Tessary Point". A player who knows that entry strikes
  // it out here. The same answer again is closed-set's to judge, and titles
  // are only ever the same title.
  void rightElsewhere() {
    std::unordered_map<Run, std::vector<size_t>, RunHash> by_content;
    std::unordered_map<long, std::vector<size_t>> by_number;
    std::unordered_map<Run, std::vector<size_t>, RunHash> by_key;   // whole right keys
    std::unordered_map<Run, std::vector<size_t>, RunHash> by_part;  // every part of one
    for (size_t j = 0; j < entries(); ++j) {
      const Text& right = answer(j, 0);
      if (isTitle(j, 0)) continue;
      if (right.content_end > right.content_begin) by_content[contentRun(right)].push_back(j);
      if (const long v = numberValue(right.bytes); v >= 0) by_number[v].push_back(j);
      for (const Run& key : keysOf(j, 0)) {
        if (key.empty()) continue;
        by_key[key].push_back(j);
        for (size_t from = 0; from < key.size(); ++from)
          for (size_t to = from + 1; to <= key.size(); ++to)
            by_part[Run(key.begin() + static_cast<long>(from), key.begin() + static_cast<long>(to))]
                .push_back(j);
      }
    }
    for (size_t i = 0; i < entries(); ++i) {
      for (int k = 1; k < 4; ++k) {
        const Text& wrong = answer(i, k);
        if (isTitle(i, k)) continue;
        std::vector<size_t> matches;
        const auto take = [&](const auto& map, const auto& key) {
          if (const auto it = map.find(key); it != map.end())
            matches.insert(matches.end(), it->second.begin(), it->second.end());
        };
        if (wrong.content_end > wrong.content_begin) take(by_content, contentRun(wrong));
        if (const long v = numberValue(wrong.bytes); v >= 0) take(by_number, v);
        for (const Run& w : keysOf(i, k)) {
          if (w.empty()) continue;
          take(by_part, w);  // a right key holds this one
          for (size_t from = 0; from < w.size(); ++from)
            for (size_t to = from + 1; to <= w.size(); ++to)
              take(by_key,
                   Run(w.begin() + static_cast<long>(from), w.begin() + static_cast<long>(to)));
        }
        std::sort(matches.begin(), matches.end());
        matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
        std::erase_if(matches,
                      [&](size_t j) { return j == i || sameKeyOf(j, 0) == sameKeyOf(i, k); });
        if (matches.empty()) continue;
        const std::vector<size_t>& whose = matches;
        add(Rule::RightElsewhere, i, kFirstAnswerSlot + k, 0, [&] {
          return "the wrong answer " + quoted(wrong.bytes) +
                 " gives itself away: " + quoted(bank_.entries[whose[0]].answers[0]) + " is " +
                 rightAnswerOf(whose);
        });
      }
    }
  }

  // Every wrong answer with a name in it that the guide does not give as it
  // stands: either it builds a new name on one the guide gives to something
  // else ("Tessary Point Studios"), or it is made up, and then it is made up
  // for that one answer and shows nowhere else in the bank. A title before
  // a known name ("Captain Sorrow") makes no new name.
  void borrowedOrReusedNames() {
    const auto guide_words = content(guide_);
    std::vector<std::vector<uint32_t>> in_guide(stem_names_.size());
    for (size_t k = 0; k < guide_words.size(); ++k)
      in_guide[static_cast<size_t>(guide_words[k])].push_back(static_cast<uint32_t>(k));
    const auto guideHas = [&](const Run& run) {
      if (run.empty()) return false;
      for (const uint32_t at : in_guide[static_cast<size_t>(run[0])]) {
        if (at + run.size() > guide_words.size()) continue;
        if (std::equal(run.begin(), run.end(), guide_words.begin() + at)) return true;
      }
      return false;
    };
    std::vector<bool> guide_name(stem_names_.size(), false);
    for (const Name& name : capitalRuns(guide_, true))
      for (const int w : name.stems) guide_name[static_cast<size_t>(w)] = true;

    for (size_t i = 0; i < entries(); ++i) {
      for (int k = 1; k < 4; ++k) {
        const Text& wrong = answer(i, k);
        if (isTitle(i, k) || numberValue(wrong.bytes) >= 0) continue;
        for (const Name& name : capitalRuns(wrong, false)) {
          if (guideHas(name.stems)) continue;
          Run core = name.stems;
          while (!core.empty() && isHonorific(stem(core.front()))) core.erase(core.begin());
          if (guideHas(core)) continue;
          if (std::any_of(core.begin(), core.end(),
                          [&](int w) { return guide_name[static_cast<size_t>(w)]; })) {
            add(Rule::BorrowedName, i, kFirstAnswerSlot + k, name.offset, [&] {
              return "the wrong answer " + quoted(wrong.bytes) +
                     " builds a new name on one the guide gives to something else";
            });
            continue;
          }
          if (core.empty()) continue;
          const size_t self = i * kSlots + static_cast<size_t>(kFirstAnswerSlot + k);
          std::vector<size_t> again;
          for (const size_t t : textsWithAll(core))
            if (t != self && holds(content(texts_[t]), core)) again.push_back(t / kSlots);
          if (again.empty()) continue;
          std::string where = "in the entry at line " + std::to_string(lineOf(again[0]));
          if (again.size() > 1)
            where += " and " + std::to_string(again.size() - 1) + " more places";
          add(Rule::ReusedName, i, kFirstAnswerSlot + k, name.offset, [&] {
            return "the made-up name in the wrong answer " + quoted(wrong.bytes) +
                   " shows again, " + where;
          });
        }
      }
    }
  }

  void gapLengths() {
    for (size_t i = 0; i < entries(); ++i) {
      const std::string_view q = text(i, kQuestionSlot).bytes;
      for (size_t at = q.find('_'); at != std::string_view::npos; at = q.find('_', at)) {
        const size_t end = std::min(q.find_first_not_of('_', at), q.size());
        if (end - at != kGapLength) {
          add(Rule::GapLength, i, kQuestionSlot, at, [&] {
            return "a gap of " + std::to_string(end - at) + " underscores: every gap is " +
                   std::to_string(kGapLength) + ", whatever it hides, so its length tells nothing";
          });
        }
        at = end;
      }
    }
  }

  // A two-row question whose first row ends on a word that binds to the
  // next (a mark after it, as in "Which of these is his?", closes the phrase).
  void rowBreaks() {
    for (size_t i = 0; i < entries(); ++i) {
      const QuestionEntry& e = bank_.entries[i];
      if (e.question_lines[0].empty() || e.question_lines[1].empty() ||
          !isAlnumByte(static_cast<unsigned char>(e.question_lines[0].back())))
        continue;
      const std::vector<RawWord> words = rawWords(e.question_lines[0]);
      if (words.empty()) continue;
      const std::string last = lowerText(words.back().text);
      if (isBindingWord(last)) {
        add(Rule::RowBreak, i, kQuestionSlot, words.back().offset, [&] {
          return "the first row ends on \"" + cp437ToUtf8(last) +
                 "\", inside a phrase: break between phrases, since each row is centred on its own";
        });
      }
    }
  }

  // A player who always picks the longest (or the shortest) answer must lose
  // more than he wins.
  void longestAndShortest() {
    size_t longest = 0;
    size_t shortest = 0;
    for (const QuestionEntry& e : bank_.entries) {
      const auto& a = e.answers;
      longest += std::all_of(a.begin() + 1, a.end(),
                             [&](const std::string& x) { return a[0].size() > x.size(); });
      shortest += std::all_of(a.begin() + 1, a.end(),
                              [&](const std::string& x) { return a[0].size() < x.size(); });
    }
    const size_t n = entries();
    const std::string of = " of " + std::to_string(n) + " entries: a player who always picks the ";
    if (n > 0 && 2 * longest >= n)
      addForBank(Rule::LongestAnswer, [&] {
        return "the right answer is the longest in " + std::to_string(longest) + of +
               "longest wins";
      });
    if (n > 0 && 2 * shortest >= n)
      addForBank(Rule::ShortestAnswer, [&] {
        return "the right answer is the shortest in " + std::to_string(shortest) + of +
               "shortest wins";
      });
  }

  // Where the four answers are amounts of one kind ("Seven", "70 minutes",
  // "1.4 metres"), a player soon learns whether the right one sits in the
  // middle or at an end; by chance it is at an end half the time. Found for
  // the bank once six such entries are met and fewer than a third of them,
  // or more than two thirds, have it at an end.
  void numbersAtTheEnds() {
    size_t counted = 0;
    size_t at_an_end = 0;
    for (const QuestionEntry& e : bank_.entries) {
      std::array<double, 4> value{};
      std::optional<Amount> first;
      bool amounts = true;
      for (size_t a = 0; a < 4 && amounts; ++a) {
        const std::optional<Amount> amount = amountOf(e.answers[a]);
        amounts = amount.has_value() && (!first || amount->kind == first->kind);
        if (!amounts) break;
        if (!first) first = amount;
        value[a] = amount->value;
      }
      if (!amounts) continue;
      const auto others = std::span(value).subspan(1);
      ++counted;
      at_an_end +=
          std::all_of(others.begin(), others.end(), [&](double v) { return v < value[0]; }) ||
          std::all_of(others.begin(), others.end(), [&](double v) { return v > value[0]; });
    }
    if (counted < 6 || (3 * at_an_end >= counted && 3 * at_an_end <= 2 * counted)) return;
    addForBank(Rule::NumberMiddle, [&] {
      return "the right answer is the highest or the lowest in " + std::to_string(at_an_end) +
             " of " + std::to_string(counted) +
             " entries whose answers are all amounts: a player who " +
             (3 * at_an_end < counted ? "drops both ends keeps it among two"
                                      : "picks an end keeps it among two");
    });
  }

  // An entry whose answers are partly right answers of other entries and
  // partly not. A player who remembers the other entries tells the two
  // sorts apart: if only wrong answers here answer other entries, he strikes
  // them out; if the right one does and wrong ones do not, he keeps the one
  // he has seen right. Either all four answer other entries, or none does.
  void closedSets() {
    // The first two entries where each answer is right: enough to find one
    // other than any entry.
    std::unordered_map<uint64_t, std::pair<size_t, size_t>> right;
    right.reserve(entries());
    for (size_t j = 0; j < entries(); ++j) {
      const auto emplaced = right.try_emplace(sameKeyOf(j, 0), j, SIZE_MAX);
      if (!emplaced.second && emplaced.first->second.second == SIZE_MAX)
        emplaced.first->second.second = j;
    }
    for (size_t i = 0; i < entries(); ++i) {
      std::array<size_t, 4> other;  // an entry where the answer is right, or SIZE_MAX
      int elsewhere = 0;
      for (int a = 0; a < 4; ++a) {
        size_t& j = other[static_cast<size_t>(a)];
        j = SIZE_MAX;
        if (const auto it = right.find(sameKeyOf(i, a)); it != right.end())
          j = it->second.first != i ? it->second.first : it->second.second;
        elsewhere += j != SIZE_MAX ? 1 : 0;
      }
      if (elsewhere == 0 || elsewhere == 4) continue;
      const auto& answers = bank_.entries[i].answers;
      if (other[0] == SIZE_MAX) {
        for (int k = 1; k < 4; ++k) {
          const size_t j = other[static_cast<size_t>(k)];
          if (j == SIZE_MAX) continue;
          add(Rule::ClosedSet, i, kFirstAnswerSlot + k, 0, [&] {
            return "the wrong answer " + quoted(answers[static_cast<size_t>(k)]) +
                   " is the right answer of the entry at line " + std::to_string(lineOf(j)) +
                   ", and the right answer here answers no other entry: a player who remembers "
                   "that entry strikes it out";
          });
        }
        continue;
      }
      add(Rule::ClosedSet, i, kFirstAnswerSlot, 0, [&] {
        return "the right answer " + quoted(answers[0]) +
               " is the right answer of the entry at line " + std::to_string(lineOf(other[0])) +
               " too, and " + std::to_string(4 - elsewhere) + " of the wrong answers here " +
               (4 - elsewhere == 1 ? "answers" : "answer") +
               " no other entry: a player who has seen it right leaves those out";
      });
    }
  }

  // Two entries that share three of their answers or all four: a player who
  // knows one knows most of what the other offers.
  void sameOptions() {
    // Each entry's four sets of three answers, as hashes of their texts in
    // order, sorted so that entries sharing a set stand together.
    std::vector<std::pair<uint64_t, uint32_t>> threes;
    threes.reserve(4 * entries());
    for (size_t i = 0; i < entries(); ++i) {
      std::array<uint64_t, 4> hashes;
      for (int a = 0; a < 4; ++a) {
        uint64_t h = 14695981039346656037ULL;
        for (const char c : lowerAnswer(i, a))
          h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        hashes[static_cast<size_t>(a)] = h;
      }
      std::sort(hashes.begin(), hashes.end());
      for (size_t left_out = 0; left_out < 4; ++left_out) {
        uint64_t key = 0;
        for (size_t a = 0; a < 4; ++a)
          if (a != left_out) key = (key ^ hashes[a]) * 1099511628211ULL;
        threes.emplace_back(key, static_cast<uint32_t>(i));
      }
    }
    std::sort(threes.begin(), threes.end());
    // Every later entry with the first entry that offered a set it offers
    // (one pair for each, so that a thousand entries alike stay linear).
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (size_t from = 0; from < threes.size();) {
      size_t to = from + 1;
      while (to < threes.size() && threes[to].first == threes[from].first) ++to;
      for (size_t k = from + 1; k < to; ++k)
        if (threes[k].second != threes[from].second)
          pairs.emplace_back(threes[k].second, threes[from].second);
      from = to;
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    const auto shared = [&](size_t i, size_t j) {
      int count = 0;
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) count += lowerAnswer(i, a) == lowerAnswer(j, b) ? 1 : 0;
      return count;
    };
    for (size_t from = 0; from < pairs.size();) {
      const size_t i = pairs[from].first;
      size_t to = from;
      std::vector<size_t> earlier;
      for (; to < pairs.size() && pairs[to].first == i; ++to)
        if (shared(i, pairs[to].second) >= 3) earlier.push_back(pairs[to].second);
      from = to;
      if (earlier.empty()) continue;
      const size_t j = earlier.front();
      const int with_j = shared(i, j);
      add(Rule::SameOptions, i, kFirstAnswerSlot, 0, [&] {
        std::string message = with_j == 4
                                  ? "the same four answers as the entry at line "
                                  : "three of its four answers are those of the entry at line ";
        message += std::to_string(lineOf(j));
        if (earlier.size() > 1)
          message += " (and of " + std::to_string(earlier.size() - 1) + " more)";
        return message + ": a player who knows one knows what the other offers";
      });
    }
  }

  // How often a token shows in right and in wrong answers, by entries (an
  // entry counts once), and where it first shows.
  struct Seen {
    size_t right = 0, wrong = 0;
    size_t last_right = SIZE_MAX, last_wrong = SIZE_MAX;
    size_t entry = SIZE_MAX;
    int slot = 0;
    size_t offset = 0;
    // Where it first shows in a wrong answer.
    size_t wrong_entry = SIZE_MAX;
    int wrong_slot = 0;
    size_t wrong_offset = 0;
  };
  // Entries are met in order, so an entry counts once by its number.
  static void note(Seen& s, size_t i, int a, size_t offset) {
    size_t& last = a == 0 ? s.last_right : s.last_wrong;
    if (last != i) {
      last = i;
      ++(a == 0 ? s.right : s.wrong);
    }
    if (s.entry == SIZE_MAX) {
      s.entry = i;
      s.slot = kFirstAnswerSlot + a;
      s.offset = offset;
    }
    if (a != 0 && s.wrong_entry == SIZE_MAX) {
      s.wrong_entry = i;
      s.wrong_slot = kFirstAnswerSlot + a;
      s.wrong_offset = offset;
    }
  }
  // A count that a player meets a few times in a game of 100 questions: at
  // least `least` entries, and one entry in `share`.
  size_t learnedCount(int least, int share) const {
    return std::max<size_t>(
        static_cast<size_t>(least),
        (entries() + static_cast<size_t>(share) - 1) / static_cast<size_t>(share));
  }

  // Words and characters seen in one kind of answer only, often enough for a
  // player to learn them. Titles are apart: a word is learned among the
  // titles offered, or among the other answers.
  void learnedTokens() {
    std::array<std::vector<Seen>, 2> seen_words;
    for (std::vector<Seen>& seen : seen_words) seen.resize(stem_names_.size());
    std::array<std::array<Seen, 256>, 2> marks;
    for (size_t i = 0; i < entries(); ++i) {
      for (int a = 0; a < 4; ++a) {
        const size_t kind = isTitle(i, a) ? 1 : 0;
        const Text& t = answer(i, a);
        const auto c = content(t);
        const auto at = contentAt(t);
        for (size_t k = 0; k < c.size(); ++k)
          note(seen_words[kind][static_cast<size_t>(c[k])], i, a, at[k]);
        for (size_t b = 0; b < t.bytes.size(); ++b) {
          const auto c = static_cast<unsigned char>(t.bytes[b]);
          if (!isAlnumByte(c) && c != ' ') note(marks[kind][c], i, a, b);
        }
      }
    }
    const size_t right_needed = learnedCount(kRightOnlyEntries, kLearnedShare);
    const size_t wrong_needed = learnedCount(kWrongOnlyEntries, kLearnedShare);
    for (size_t kind = 0; kind < 2; ++kind) {
      const std::string answers = kind == 1 ? "titles" : "answers";
      const auto report = [&](const Seen& s, const auto& what) {
        if (s.right == 0 && s.wrong >= wrong_needed) {
          add(Rule::WrongOnly, s.entry, s.slot, s.offset, [&] {
            return what() + " is in wrong " + answers + " of " + std::to_string(s.wrong) +
                   " entries and in no right one: a player learns to pass it over";
          });
        } else if (s.wrong == 0 && s.right >= right_needed) {
          add(Rule::RightOnly, s.entry, s.slot, s.offset, [&] {
            return what() + " is in the right " + answers + " of " + std::to_string(s.right) +
                   " entries and in no wrong one: a player learns to pick it";
          });
        }
      };
      for (size_t w = 0; w < seen_words[kind].size(); ++w)
        report(seen_words[kind][w],
               [&] { return "the word \"" + cp437ToUtf8(stem(static_cast<int>(w))) + "\""; });
      for (size_t c = 0; c < marks[kind].size(); ++c)
        report(marks[kind][c], [&] {
          return "the character '" + cp437ToUtf8(std::string(1, static_cast<char>(c))) + "'";
        });
    }
  }

  // The names among the words of an answer: a word never written in lower
  // case that is capitalised inside a sentence somewhere, or stands in a run
  // of two such words ("Edda Frane"); a lone one at the start may be a plain
  // word ("Judo"). A title before a name ("Sister") is none.
  std::vector<Word> nameWords(const Text& t) const {
    std::vector<Word> found;
    const auto ws = words(t);
    for (const Name& name : capitalRuns(t, true)) {
      size_t k = 0;
      while (k < ws.size() && ws[k].offset != name.offset) ++k;
      for (size_t end = k + name.stems.size(); k < end && k < ws.size(); ++k) {
        const Word& w = ws[k];
        if (isHonorific(stem(w.stem))) continue;
        if (name.stems.size() >= 2 || named_[static_cast<size_t>(w.stem)]) found.push_back(w);
      }
    }
    return found;
  }

  // Names a player learns to pass over: one offered among the wrong answers
  // of a few entries and never right ("Mother Gannet" four times wrong), and
  // an opening that the invented names of several entries share and no name
  // of a right answer has ("Orr-" four times).
  void namesOnOneSide() {
    // A name is invented when it shows only in wrong answers, and not in the
    // guide.
    std::vector<bool> known(stem_names_.size(), false);
    for (const int w : content(guide_)) known[static_cast<size_t>(w)] = true;
    for (size_t t = 0; t < texts_.size(); ++t)
      if (static_cast<int>(t % kSlots) <= kFirstAnswerSlot)
        for (const int w : content(texts_[t])) known[static_cast<size_t>(w)] = true;
    std::vector<Seen> names(stem_names_.size());
    std::unordered_map<uint32_t, size_t> opening_ids;  // three letters, packed
    std::vector<Seen> openings;
    std::vector<std::string> opening_text;
    for (size_t i = 0; i < entries(); ++i) {
      for (int a = 0; a < 4; ++a) {
        if (isTitle(i, a)) continue;
        const Text& t = answer(i, a);
        for (const Word& w : nameWords(t)) {
          note(names[static_cast<size_t>(w.stem)], i, a, w.offset);
          if (a != 0 && known[static_cast<size_t>(w.stem)]) continue;
          const std::string_view written = wordAt(t, w.offset);
          if (written.size() < 4) continue;
          uint32_t packed = 0;
          bool letters = true;
          for (size_t k = 0; k < 3; ++k) {
            const auto c = static_cast<unsigned char>(written[k]);
            letters = letters && isLetterByte(c);
            packed = packed << 8 | lowerByte(c);
          }
          if (!letters) continue;
          const auto emplaced = opening_ids.try_emplace(packed, openings.size());
          if (emplaced.second) {
            openings.emplace_back();
            opening_text.push_back(lowerText(written.substr(0, 3)));
          }
          note(openings[emplaced.first->second], i, a, w.offset);
        }
      }
    }
    const size_t never_needed = learnedCount(kNeverRightEntries, kNeverRightShare);
    std::set<std::pair<size_t, int>> reported;  // one finding for a name's words
    for (size_t w = 0; w < names.size(); ++w) {
      const Seen& s = names[w];
      if (s.right != 0 || s.wrong < never_needed) continue;
      if (!reported.insert({s.wrong_entry, s.wrong_slot}).second) continue;
      add(Rule::NeverRight, s.wrong_entry, s.wrong_slot, s.wrong_offset, [&] {
        return "the name \"" + writtenName(text(s.wrong_entry, s.wrong_slot), s.wrong_offset) +
               "\" is offered in the wrong answers of " + std::to_string(s.wrong) +
               " entries and is right in none: a player learns to pass it over";
      });
    }
    const size_t opening_needed = learnedCount(kOpeningEntries, kNeverRightShare);
    for (size_t o = 0; o < openings.size(); ++o) {
      const Seen& s = openings[o];
      if (s.right != 0 || s.wrong < opening_needed) continue;
      add(Rule::NameOpening, s.wrong_entry, s.wrong_slot, s.wrong_offset, [&] {
        std::string opening = opening_text[o];
        opening[0] = static_cast<char>(upperByte(static_cast<unsigned char>(opening[0])));
        return "names opening \"" + cp437ToUtf8(opening) + "-\" are in the wrong answers of " +
               std::to_string(s.wrong) +
               " entries and in no right one: a player learns to pass "
               "them over";
      });
    }
  }

  Kind kindOf(size_t i, int a) const {
    const Text& t = answer(i, a);
    if (isTitle(i, a)) return Kind::Title;
    if (numberValue(t.bytes) >= 0) return Kind::Number;
    const auto ws = words(t);
    if (ws.size() <= 1) return Kind::Word;
    const bool all_capitals =
        ws.front().capital &&
        std::all_of(ws.begin(), ws.end(), [](const Word& w) { return w.stop || w.capital; });
    return all_capitals ? Kind::Name : Kind::Phrase;
  }

  // The three wrong answers are of one kind (numbers, names, titles...) and
  // the right one of another.
  void aloneOfItsKind() {
    for (size_t i = 0; i < entries(); ++i) {
      const Kind wrong = kindOf(i, 1);
      if (kindOf(i, 2) != wrong || kindOf(i, 3) != wrong) continue;
      const Kind right = kindOf(i, 0);
      if (right == wrong) continue;
      add(Rule::AloneOfItsKind, i, kFirstAnswerSlot, 0, [&] {
        return "the right answer is " + std::string(kindName(right, false)) +
               ", the three wrong ones " + std::string(kindName(wrong, true)) + ": it stands apart";
      });
    }
  }

  // An invented name (one that shows only in wrong answers, and not in the
  // guide) within two letters of another name, one letter when either has
  // six letters or fewer, or opening on the same four letters: either it
  // reads as a slip for the real one, or the real one shows through it
  // ("Pellingham" for "Pellam", "Velloway" beside "Vellacott").
  void nearNames() {
    // Every name word of the bank and the guide (not a heading's capitals),
    // in the order they first show, and where that is.
    struct NameUse {
      bool seen = false;
      bool invented = true;
      size_t entry = SIZE_MAX;  // SIZE_MAX: only in the guide
      int slot = 0;
      uint32_t offset = 0;
      size_t order = 0;
    };
    std::vector<NameUse> names(stem_names_.size());
    std::vector<int> order;
    const auto collect = [&](const Text& t, size_t entry, int slot, bool in_wrong) {
      for (const Word& w : words(t)) {
        if (!w.capital || w.capitals || w.stop || isLower(w.stem) || stem(w.stem).size() < 4)
          continue;
        NameUse& use = names[static_cast<size_t>(w.stem)];
        if (!in_wrong) use.invented = false;
        // A word that opens a sentence may be any word ("Complete the
        // motto"): it is a name only where it is written as one elsewhere.
        const bool written_as_name = slot >= kFirstAnswerSlot ||
                                     named_[static_cast<size_t>(w.stem)] ||
                                     !opensSentence(t.bytes, w.offset);
        if (numberValue(wordAt(t, w.offset)) >= 0) continue;  // "Seven" is no name
        if (use.seen || !written_as_name) continue;
        use = NameUse{true, use.invented, entry, slot, w.offset, order.size()};
        order.push_back(w.stem);
      }
    };
    for (size_t i = 0; i < entries(); ++i)
      for (int slot = 0; slot < kSlots; ++slot)
        collect(text(i, slot), i, slot, slot > kFirstAnswerSlot);
    collect(guide_, SIZE_MAX, 0, false);

    // Two words within the edits allowed share a form with as many letters
    // left out: one for any name, a second only where both are long. The
    // forms are kept as hashes; a pair they bring together is then measured.
    const auto each_form = [](const std::string& w, const auto& take) {
      const auto hash = [&](size_t skip_a, size_t skip_b) {
        uint64_t h = 14695981039346656037ULL;
        for (size_t k = 0; k < w.size(); ++k) {
          if (k == skip_a || k == skip_b) continue;
          h = (h ^ static_cast<unsigned char>(w[k])) * 1099511628211ULL;
        }
        return h;
      };
      take(hash(SIZE_MAX, SIZE_MAX));
      for (size_t a = 0; a < w.size(); ++a) {
        take(hash(a, SIZE_MAX));
        if (w.size() > 6)
          for (size_t b = a + 1; b < w.size(); ++b) take(hash(a, b));
      }
    };
    std::vector<std::pair<uint64_t, int>> forms;
    for (const int id : order) each_form(stem(id), [&](uint64_t h) { forms.push_back({h, id}); });
    std::sort(forms.begin(), forms.end());
    std::vector<std::pair<uint32_t, int>> by_opening;  // first four letters, name
    for (const int id : order)
      if (prefix_[static_cast<size_t>(id)] != 0)
        by_opening.emplace_back(prefix_[static_cast<size_t>(id)], id);
    std::sort(by_opening.begin(), by_opening.end());
    constexpr int kOpensAlike = 99;  // no edit distance: the same first four letters
    for (const int x : order) {
      const NameUse& use = names[static_cast<size_t>(x)];
      if (!use.invented || use.entry == SIZE_MAX) continue;
      const std::string& a = stem(x);
      std::vector<std::pair<int, int>> near;  // distance, name
      // Whether the pair with name y is still to be reported: y is another
      // name, not yet found near, and not an earlier invented name (which
      // has reported the pair already).
      const auto unreported = [&](int y) {
        if (y == x || std::any_of(near.begin(), near.end(), [&](auto& n) { return n.second == y; }))
          return false;
        const NameUse& other = names[static_cast<size_t>(y)];
        return !(other.invented && other.entry != SIZE_MAX && other.order < use.order);
      };
      each_form(a, [&](uint64_t h) {
        for (auto it =
                 std::lower_bound(forms.begin(), forms.end(), std::pair<uint64_t, int>{h, -1});
             it != forms.end() && it->first == h; ++it) {
          const int y = it->second;
          if (!unreported(y)) continue;
          const std::string& b = stem(y);
          const int limit = std::min(a.size(), b.size()) <= 6 ? 1 : 2;
          if (const int d = editDistance(a, b, limit); d <= limit) near.push_back({d, y});
        }
      });
      if (const uint32_t p = prefix_[static_cast<size_t>(x)]; p != 0) {
        for (auto it = std::lower_bound(by_opening.begin(), by_opening.end(),
                                        std::pair<uint32_t, int>{p, -1});
             it != by_opening.end() && it->first == p; ++it) {
          const int y = it->second;
          if (unreported(y)) near.push_back({kOpensAlike, y});
        }
      }
      if (near.empty()) continue;
      const std::pair<int, int> best = *std::min_element(near.begin(), near.end());
      const int d = best.first;
      const int closest = best.second;
      add(Rule::NearName, use.entry, use.slot, use.offset, [&] {
        const NameUse& other = names[static_cast<size_t>(closest)];
        const Text& where = other.entry == SIZE_MAX ? guide_ : text(other.entry, other.slot);
        std::string message =
            "the invented name \"" + writtenName(text(use.entry, use.slot), use.offset) + "\"" +
            (d == kOpensAlike
                 ? " opens like \"" + writtenName(where, other.offset) +
                       "\", on the same four letters"
                 : " is within " + std::to_string(d) + (d == 1 ? " letter" : " letters") +
                       " of \"" + writtenName(where, other.offset) + "\"");
        if (near.size() > 1) message += " (and of " + std::to_string(near.size() - 1) + " more)";
        return message;
      });
    }
  }

  // Another entry's text, as a player sees it once that entry is answered
  // (its heading, question, right answer and explanation), that holds a
  // word of this entry's question rows that few entries show and a word of
  // its right answer that no wrong answer shares and that is no common word
  // of the pack: it ties the two together.
  // "He also gave the Quorix its voice" ties "a voice heard, just once" to
  // "The Quorix Unbound".
  void tiesElsewhere() {
    const size_t n = entries();
    std::unordered_map<std::string, int> root_ids;
    std::vector<int> root_of(stem_names_.size());
    for (size_t w = 0; w < stem_names_.size(); ++w)
      root_of[w] = root_ids.try_emplace(rootOf(stem_names_[w]), static_cast<int>(root_ids.size()))
                       .first->second;
    const auto rootOfStem = [&](int w) { return root_of[static_cast<size_t>(w)]; };
    const auto counts = [&](int w) { return tie_word_[static_cast<size_t>(w)]; };
    constexpr std::array<int, 4> kSeenSlots = {kHeadingSlot, kQuestionSlot, kFirstAnswerSlot,
                                               kExplanationSlot};
    // By entry, the roots it shows, sorted, each once: seen_roots from
    // seen_start[i] to seen_start[i + 1].
    std::vector<int> seen_roots;
    std::vector<uint32_t> seen_start(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
      const size_t begin = seen_roots.size();
      for (const int slot : kSeenSlots)
        for (const int w : content(text(i, slot)))
          if (counts(w)) seen_roots.push_back(rootOfStem(w));
      std::sort(seen_roots.begin() + static_cast<long>(begin), seen_roots.end());
      seen_roots.erase(std::unique(seen_roots.begin() + static_cast<long>(begin), seen_roots.end()),
                       seen_roots.end());
      seen_start[i + 1] = static_cast<uint32_t>(seen_roots.size());
    }
    const auto seen = [&](size_t i) {
      return std::span<const int>(seen_roots)
          .subspan(seen_start[i], seen_start[i + 1] - seen_start[i]);
    };
    // By root, the entries that show it, in order: shown from shown_start[r].
    std::vector<uint32_t> shown_start(root_ids.size() + 1, 0);
    for (const int r : seen_roots) ++shown_start[static_cast<size_t>(r) + 1];
    for (size_t r = 1; r < shown_start.size(); ++r) shown_start[r] += shown_start[r - 1];
    std::vector<uint32_t> shown(seen_roots.size());
    {
      std::vector<uint32_t> fill(shown_start.begin(), shown_start.end() - 1);
      for (size_t i = 0; i < n; ++i)
        for (const int r : seen(i))
          shown[fill[static_cast<size_t>(r)]++] = static_cast<uint32_t>(i);
    }
    const auto shown_by = [&](int r) {
      const auto k = static_cast<size_t>(r);
      return std::span<const uint32_t>(shown).subspan(shown_start[k],
                                                      shown_start[k + 1] - shown_start[k]);
    };
    struct Asked {
      int root;
      int slot;
      uint32_t offset;
    };
    std::vector<Asked> asked;
    std::vector<int> own;  // the roots of the question, which the answer's must not be
    std::vector<int> telling;
    std::vector<size_t> tied;
    for (size_t j = 0; j < n; ++j) {
      asked.clear();
      own.clear();
      // The heading is a category the entries under it share, not a link.
      for (const int slot : {kQuestionSlot}) {
        const Text& t = text(j, slot);
        const auto c = content(t);
        const auto at = contentAt(t);
        for (size_t k = 0; k < c.size(); ++k) {
          if (!counts(c[k])) continue;
          const int r = rootOfStem(c[k]);
          own.push_back(r);
          const size_t spread = shown_by(r).size();
          if (spread < 2 || spread > kTieSpread ||
              std::any_of(asked.begin(), asked.end(), [&](const Asked& a) { return a.root == r; }))
            continue;
          asked.push_back(Asked{r, slot, at[k]});
        }
      }
      if (asked.empty()) continue;
      telling.clear();
      for (const int w : content(answer(j, 0))) {
        const int r = rootOfStem(w);
        if (!counts(w) || std::find(own.begin(), own.end(), r) != own.end() ||
            shown_by(r).size() * kTieAnswerShare > n)
          continue;
        if (std::none_of(kWrongAnswers.begin(), kWrongAnswers.end(),
                         [&](int k) { return shares(answer(j, k), w); }))
          telling.push_back(r);
      }
      if (telling.empty()) continue;
      tied.clear();
      for (const Asked& a : asked) {
        for (const uint32_t i : shown_by(a.root)) {
          if (i == j || std::find(tied.begin(), tied.end(), i) != tied.end()) continue;
          for (const int r : telling) {
            const auto roots = seen(i);
            if (!std::binary_search(roots.begin(), roots.end(), r)) continue;
            tied.push_back(i);
            // Where the player reads the answer's word in that entry.
            for (const int slot : kSeenSlots) {
              const Text& t = text(i, slot);
              const auto c = content(t);
              const auto it = std::find_if(c.begin(), c.end(),
                                           [&](int w) { return counts(w) && rootOfStem(w) == r; });
              if (it == c.end()) continue;
              const uint32_t offset = contentAt(t)[static_cast<size_t>(it - c.begin())];
              add(Rule::TiesElsewhere, i, slot, offset, [&] {
                return "this ties the question of the entry at line " + std::to_string(lineOf(j)) +
                       " (\"" + cp437ToUtf8(wordAt(text(j, a.slot), a.offset)) +
                       "\") to its right answer " + quoted(bank_.entries[j].answers[0]) + " (\"" +
                       cp437ToUtf8(wordAt(t, offset)) + "\"), which no wrong answer there shares";
              });
              break;
            }
            break;
          }
        }
      }
    }
  }

  // A name as written at `offset`, without a possessive.
  static std::string writtenName(const Text& t, size_t offset) {
    std::string_view w = wordAt(t, offset);
    if (w.ends_with("'s")) w.remove_suffix(2);
    return cp437ToUtf8(w);
  }

  const QuestionBank& bank_;
  const PackPlaces& places_;
  Findings& findings_;
  std::vector<Text> texts_;                 // kSlots for each entry
  std::vector<std::string> joined_;         // the question and explanation texts
  std::vector<std::string> lower_answers_;  // 4 for each entry
  std::vector<bool> titles_;                // 4 for each entry: a title
  std::vector<Word> words_;
  std::vector<int> content_;
  std::vector<uint32_t> content_at_;
  std::vector<std::vector<Run>> answer_keys_;  // 4 for each entry
  std::vector<uint64_t> same_keys_;            // 4 for each entry: see sameKey
  std::vector<bool> named_;                    // by stem: capitalised inside a sentence somewhere
  std::vector<bool> tie_word_;  // by stem: one that may tie two entries (tiesElsewhere)
  std::string guide_bytes_;
  std::string title_bytes_;
  Text guide_;
  bool has_guide_ = false;
  Run in_view_;
  std::unordered_map<std::string, int> stem_ids_;
  std::vector<std::string> stem_names_;
  std::vector<bool> stop_;   // by stem
  std::vector<bool> lower_;  // by stem
  std::string scratch_;
  std::vector<RawWord> raw_words_;
  std::vector<uint32_t> prefix_;  // by stem: its first four letters, 0 when shorter
  // What related() looks at, by stem, in one place.
  struct StemLook {
    uint32_t prefix = 0;   // its first four letters, 0 when shorter
    uint32_t opening = 0;  // its first three letters, 0 when shorter
    uint32_t size = 0;
    uint64_t groups = 0;  // its meaning groups, a bit each
  };
  std::vector<StemLook> looks_;
  std::vector<std::pair<int, std::pair<int, uint32_t>>> in_view_scratch_;
  // By stem, the texts it shows in: occurrences_[occurrence_start_[w]] on.
  std::vector<uint32_t> occurrence_start_;
  std::vector<uint32_t> occurrences_;
};

}  // namespace

void checkRules(const QuestionBank& bank, const PackPlaces& places, const RuleOptions& options,
                Findings& findings) {
  if (places.entries.size() != bank.entries.size()) return;
  Analysis analysis(bank, places, options, findings);
  analysis.run();
}

}  // namespace zarn
