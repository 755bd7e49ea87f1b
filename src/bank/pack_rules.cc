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

struct RunHash {
  size_t operator()(const Run& run) const {
    size_t h = run.size();
    for (const int w : run) h = h * 1000003u ^ static_cast<size_t>(w);
    return h;
  }
};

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
    titlesElsewhere();
    sameOptions();
    learnedTokens();
    aloneOfItsKind();
    nearNames();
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
  // or when they open on the same four letters ("pelloe" for "pellam").
  bool related(int x, int y) const {
    if (x == y) return true;
    const uint32_t px = prefix_[static_cast<size_t>(x)];
    if (px != 0 && px == prefix_[static_cast<size_t>(y)]) return true;
    const std::string& a = stem(x);
    const std::string& b = stem(y);
    const std::string& shorter = a.size() < b.size() ? a : b;
    const std::string& longer = a.size() < b.size() ? b : a;
    return shorter.size() >= 5 && longer.size() > shorter.size() &&
           longer.find(shorter) != std::string::npos;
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
        } else {
          add(Rule::QuestionEcho, i, kFirstAnswerSlot + last, 0, [&] {
            return word() +
                   " of the question is echoed by this wrong answer alone: a player learns "
                   "to tell it";
          });
        }
      }
    }
  }

  // Every wrong answer that is the right answer of another entry, or holds
  // its name or its number: a player who knows that entry strikes it out
  // here. Titles are left out here (title-elsewhere reports them).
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
        std::erase(matches, i);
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

  // A title offered as a wrong answer that is another entry's right answer.
  void titlesElsewhere() {
    std::unordered_map<std::string, std::vector<size_t>> right_titles;
    for (size_t j = 0; j < entries(); ++j)
      if (isTitle(j, 0)) right_titles[lowerAnswer(j, 0)].push_back(j);
    for (size_t i = 0; i < entries(); ++i) {
      for (int k = 1; k < 4; ++k) {
        const std::string& wrong = bank_.entries[i].answers[static_cast<size_t>(k)];
        if (!isTitle(i, k)) continue;
        const auto it = right_titles.find(lowerAnswer(i, k));
        if (it == right_titles.end()) continue;
        std::vector<size_t> others;
        for (const size_t j : it->second)
          if (j != i) others.push_back(j);
        if (others.empty()) continue;
        std::string where = "the entry at line " + std::to_string(lineOf(others[0]));
        if (others.size() > 1) where += " and " + std::to_string(others.size() - 1) + " more";
        add(Rule::TitleElsewhere, i, kFirstAnswerSlot + k, 0, [&] {
          return "the wrong answer " + quoted(wrong) + " is the right answer of " + where +
                 ": a player who knows it strikes it out here";
        });
      }
    }
  }

  void sameOptions() {
    std::unordered_map<std::string, size_t> first;
    first.reserve(entries());
    std::string key;
    for (size_t i = 0; i < entries(); ++i) {
      std::array<const std::string*, 4> answers;
      for (int a = 0; a < 4; ++a) answers[static_cast<size_t>(a)] = &lowerAnswer(i, a);
      std::sort(answers.begin(), answers.end(),
                [](const std::string* x, const std::string* y) { return *x < *y; });
      key.clear();
      for (const std::string* a : answers) (key += *a) += '\n';
      const auto emplaced = first.try_emplace(key, i);
      const size_t earlier = emplaced.first->second;
      if (!emplaced.second) {
        add(Rule::SameOptions, i, kFirstAnswerSlot, 0, [&] {
          return "the same four answers as the entry at line " + std::to_string(lineOf(earlier)) +
                 ": a player who knows one knows what the other offers";
        });
      }
    }
  }

  // Words and characters seen in one kind of answer only, often enough for a
  // player to learn them.
  void learnedTokens() {
    // Entries are met in order, so an entry counts once by its number.
    struct Seen {
      size_t right = 0, wrong = 0;  // entries
      size_t last_right = SIZE_MAX, last_wrong = SIZE_MAX;
      size_t entry = SIZE_MAX;  // where it first shows
      int slot = 0;
      size_t offset = 0;
    };
    std::vector<Seen> seen_words(stem_names_.size());
    std::array<Seen, 256> marks;
    const auto note = [](Seen& s, size_t i, int a, size_t offset) {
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
    };
    for (size_t i = 0; i < entries(); ++i) {
      for (int a = 0; a < 4; ++a) {
        const Text& t = answer(i, a);
        const auto c = content(t);
        const auto at = contentAt(t);
        for (size_t k = 0; k < c.size(); ++k)
          note(seen_words[static_cast<size_t>(c[k])], i, a, at[k]);
        for (size_t b = 0; b < t.bytes.size(); ++b) {
          const auto c = static_cast<unsigned char>(t.bytes[b]);
          if (!isAlnumByte(c) && c != ' ') note(marks[c], i, a, b);
        }
      }
    }
    const size_t n = entries();
    const size_t share = (n + kLearnedShare - 1) / kLearnedShare;
    const size_t right_needed = std::max<size_t>(kRightOnlyEntries, share);
    const size_t wrong_needed = std::max<size_t>(kWrongOnlyEntries, share);
    const auto report = [&](const Seen& s, const auto& what) {
      if (s.right == 0 && s.wrong >= wrong_needed) {
        add(Rule::WrongOnly, s.entry, s.slot, s.offset, [&] {
          return what() + " is in wrong answers of " + std::to_string(s.wrong) +
                 " entries and in no right one: a player learns to pass it over";
        });
      } else if (s.wrong == 0 && s.right >= right_needed) {
        add(Rule::RightOnly, s.entry, s.slot, s.offset, [&] {
          return what() + " is in the right answers of " + std::to_string(s.right) +
                 " entries and in no wrong one: a player learns to pick it";
        });
      }
    };
    for (size_t w = 0; w < seen_words.size(); ++w)
      report(seen_words[w],
             [&] { return "the word \"" + cp437ToUtf8(stem(static_cast<int>(w))) + "\""; });
    for (size_t c = 0; c < marks.size(); ++c)
      report(marks[c], [&] {
        return "the character '" + cp437ToUtf8(std::string(1, static_cast<char>(c))) + "'";
      });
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
  // six letters or fewer: either it reads as a slip for the real one, or the
  // real one shows through it.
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
        if (use.seen) continue;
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
    for (const int x : order) {
      const NameUse& use = names[static_cast<size_t>(x)];
      if (!use.invented || use.entry == SIZE_MAX) continue;
      const std::string& a = stem(x);
      std::vector<std::pair<int, int>> near;  // distance, name
      each_form(a, [&](uint64_t h) {
        for (auto it =
                 std::lower_bound(forms.begin(), forms.end(), std::pair<uint64_t, int>{h, -1});
             it != forms.end() && it->first == h; ++it) {
          const int y = it->second;
          if (y == x ||
              std::any_of(near.begin(), near.end(), [&](auto& n) { return n.second == y; }))
            continue;
          // An earlier invented name has reported the pair already.
          const NameUse& other = names[static_cast<size_t>(y)];
          if (other.invented && other.entry != SIZE_MAX && other.order < use.order) continue;
          const std::string& b = stem(y);
          const int limit = std::min(a.size(), b.size()) <= 6 ? 1 : 2;
          if (const int d = editDistance(a, b, limit); d <= limit) near.push_back({d, y});
        }
      });
      if (near.empty()) continue;
      const std::pair<int, int> best = *std::min_element(near.begin(), near.end());
      const int d = best.first;
      const int closest = best.second;
      add(Rule::NearName, use.entry, use.slot, use.offset, [&] {
        const NameUse& other = names[static_cast<size_t>(closest)];
        const Text& where = other.entry == SIZE_MAX ? guide_ : text(other.entry, other.slot);
        std::string message = "the invented name \"" +
                              writtenName(text(use.entry, use.slot), use.offset) + "\" is within " +
                              std::to_string(d) + (d == 1 ? " letter" : " letters") + " of \"" +
                              writtenName(where, other.offset) + "\"";
        if (near.size() > 1) message += " (and of " + std::to_string(near.size() - 1) + " more)";
        return message;
      });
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
