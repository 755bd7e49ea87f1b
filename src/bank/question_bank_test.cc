#include "bank/question_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zarn {

extern const char kQuestionText[];
extern const std::size_t kQuestionTextSize;

namespace {

constexpr int kEntries = 100;

const QuestionBank& bank() {
  static const QuestionBank filled = [] {
    QuestionBank b;
    fillQuestionBank(b);
    return b;
  }();
  return filled;
}

std::string label(int n) {
  return "entry " + std::to_string(n) + ": " + bank().entry(n).question_lines[0];
}

bool hasQuote(const std::string& s) { return s.find('"') != std::string::npos; }

long quoteCount(const std::string& s) { return std::count(s.begin(), s.end(), '"'); }

// A whole text in double quotes, with none inside: how a story title is written.
bool isQuotedTitle(const std::string& s) {
  return s.size() >= 3 && s.front() == '"' && s.back() == '"' && quoteCount(s) == 2;
}

int quotedAnswers(const QuestionEntry& e) {
  return static_cast<int>(std::count_if(e.answers.begin(), e.answers.end(), isQuotedTitle));
}

// Runs of underscores in the text, by length.
std::vector<std::size_t> underscoreRuns(const std::string& s) {
  std::vector<std::size_t> runs;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '_') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < s.size() && s[i] == '_') ++i;
    runs.push_back(i - start);
  }
  return runs;
}

int countEntries(const std::function<bool(const QuestionEntry&)>& pred) {
  int count = 0;
  for (int n = 1; n <= kEntries; ++n) count += pred(bank().entry(n)) ? 1 : 0;
  return count;
}

// The blocks of the embedded text as they stand in the file, notes left out.
std::vector<std::string> textBlocks() {
  std::vector<std::string> blocks;
  std::istringstream in(std::string(kQuestionText, kQuestionTextSize));
  std::string line;
  std::string block;
  while (std::getline(in, line)) {
    if (line.starts_with('#')) continue;
    if (line.empty()) {
      if (!block.empty()) blocks.push_back(block);
      block.clear();
    } else {
      block += line + '\n';
    }
  }
  if (!block.empty()) blocks.push_back(block);
  return blocks;
}

// How an entry is written in the text: one tagged line per non-empty field.
std::string blockOf(const QuestionEntry& e) {
  std::string block = "H: " + e.category_heading + '\n';
  for (const std::string& q : e.question_lines)
    if (!q.empty()) block += "Q: " + q + '\n';
  for (const std::string& a : e.answers) block += "A: " + a + '\n';
  for (const std::string& x : e.explanation_lines)
    if (!x.empty()) block += "E: " + x + '\n';
  return block;
}

// The words of a text in order, lower-cased: runs of letters and apostrophes.
std::vector<std::string> wordList(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text + ' ') {
    if (std::isalpha(static_cast<unsigned char>(c)) || (c == '\'' && !word.empty())) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      while (word.back() == '\'') word.pop_back();
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// The series guide every entry is drawn from.
std::string guideText() {
  std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/src/bank/SERIES.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The story titles listed in the guide: the story table and the specials.
std::set<std::string> guideTitles() {
  std::istringstream in(guideText());
  const std::regex story(R"(^\| \d+ \| ("[^"]+") \|)");
  const std::regex special(R"(^- ("[^"]+") \()");
  std::set<std::string> titles;
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, story) || std::regex_search(line, m, special))
      titles.insert(m[1]);
  return titles;
}

// --- Give-aways: what a program can see of an answer told before it is asked ---

// Words too common to point at anything.
const std::set<std::string> kStopWords = {
    "a",     "an",    "and",   "are",  "as",    "at",   "be",  "by",  "did",  "do",   "does",
    "for",   "from",  "had",   "has",  "have",  "he",   "her", "him", "his",  "how",  "in",
    "into",  "is",    "it",    "its",  "not",   "of",   "on",  "one", "or",   "she",  "so",
    "that",  "the",   "their", "them", "they",  "this", "to",  "was", "were", "what", "when",
    "where", "which", "who",   "whom", "whose", "why",  "with"};

// One word as the checks compare it: lower case, possessive and plural cut
// ("Lamplighters'" and "lamplighter", "marshes" and "marsh" meet).
std::string stem(std::string w) {
  std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
  if (w.ends_with("'s")) w.resize(w.size() - 2);
  std::erase(w, '\'');
  const auto cut = [&w](std::size_t n) { w.resize(w.size() - n); };
  if (w.size() > 4 && w.ends_with("ies")) {
    cut(3);
    w += 'y';
  } else if (w.ends_with("sses") || w.ends_with("shes") || w.ends_with("ches") ||
             w.ends_with("xes")) {
    cut(2);
  } else if (w.size() > 3 && w.ends_with('s') && !w.ends_with("ss") && !w.ends_with("us")) {
    cut(1);
  }
  return w;
}

// The words of a text as written: runs of letters, digits and inner apostrophes.
// A hyphen, blank or punctuation mark ends a word; `breaks` marks the words
// that follow a mark other than a blank (so "Studios, Hollin" is no one name).
std::vector<std::string> rawWords(const std::string& text, std::vector<bool>* breaks = nullptr) {
  std::vector<std::string> words;
  std::string word;
  bool broken = true;
  for (const char c : text + ' ') {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || (c == '\'' && !word.empty())) {
      word += c;
      continue;
    }
    if (!word.empty()) {
      while (word.back() == '\'') word.pop_back();
      words.push_back(word);
      if (breaks) breaks->push_back(broken);
      word.clear();
      broken = false;
    }
    if (c != ' ') broken = true;
  }
  return words;
}

// The words of a text that can point at something, stemmed, in order.
std::vector<std::string> contentWords(const std::string& text) {
  std::vector<std::string> words;
  for (const std::string& w : rawWords(text)) {
    std::string s = stem(w);
    if (!s.empty() && !kStopWords.contains(s)) words.push_back(s);
  }
  return words;
}

bool containsRun(const std::vector<std::string>& words, const std::vector<std::string>& run) {
  return !run.empty() &&
         std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

// Two stemmed words point at each other when they are the same word, when
// one of five letters or more is part of the other ("novelle" in "zarnovelle"),
// or when they open on the same four letters ("Pelloe" for "Pellam").
bool related(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.size() >= 4 && b.size() >= 4 && a.compare(0, 4, b, 0, 4) == 0) return true;
  const std::string& shorter = a.size() < b.size() ? a : b;
  const std::string& longer = a.size() < b.size() ? b : a;
  return shorter.size() >= 5 && longer.find(shorter) != std::string::npos;
}

// The value of an answer that is a count or a year ("Twelve", "5,000",
// "1980"), or -1 for any other answer.
long numberValue(const std::string& answer) {
  static const std::map<std::string, long> words = {
      {"one", 1},      {"two", 2},        {"three", 3},     {"four", 4},      {"five", 5},
      {"six", 6},      {"seven", 7},      {"eight", 8},     {"nine", 9},      {"ten", 10},
      {"eleven", 11},  {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14}, {"fifteen", 15},
      {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19}, {"twenty", 20}};
  std::string digits;
  for (const char c : answer) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c != ',') {
      digits.clear();
      break;
    }
  }
  if (!digits.empty()) return std::stol(digits);
  std::string lower;
  for (const char c : answer)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = words.find(lower);
  return it == words.end() ? -1 : it->second;
}

// Titles that go before a name ("Sister Ashe", "Captain Sorrow").
const std::set<std::string> kHonorifics = {"sister", "mother", "captain", "magister", "brother"};

// The runs of capitalised words in a text, stemmed, stop words and
// punctuation ending a run: "Tessary Point Studios, Kellow" holds two. The
// first word counts only if it is never written in lower case ("Drown the
// Wickhouse" holds one).
std::vector<std::vector<std::string>> capitalisedRuns(const std::string& text,
                                                      const std::set<std::string>& lower) {
  std::vector<bool> breaks;
  const std::vector<std::string> words = rawWords(text, &breaks);
  std::vector<std::vector<std::string>> runs(1);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool name = std::isupper(static_cast<unsigned char>(words[i][0])) &&
                      !kStopWords.contains(stem(words[i])) &&
                      (i > 0 || !lower.contains(stem(words[i])));
    if (!name || breaks[i]) runs.emplace_back();
    if (name) runs.back().push_back(stem(words[i]));
  }
  std::erase_if(runs, [](const std::vector<std::string>& run) { return run.empty(); });
  return runs;
}

struct GiveAwayCheck {
  // The entries under test and the guide whose spelling tells names from words.
  std::vector<QuestionEntry> entries;
  std::string guide;

  // Stemmed words that the guide or the bank ever writes in lower case.
  std::set<std::string> lowerCaseWords() const {
    std::string all = guide;
    for (const QuestionEntry& e : entries) all += '\n' + blockOf(e);
    std::set<std::string> lower;
    for (const std::string& w : rawWords(all))
      if (std::none_of(w.begin(), w.end(), [](unsigned char c) { return std::isupper(c); }))
        lower.insert(stem(w));
    return lower;
  }

  // What makes a correct answer recognisable elsewhere: a story title as a
  // whole; otherwise each name in it (capitalised words never written in lower
  // case, run together), and for a name of three words or more each pair of
  // neighbours in it. A number or an answer of plain words has none.
  std::vector<std::vector<std::string>> keys(const std::string& answer,
                                             const std::set<std::string>& lower) const {
    if (isQuotedTitle(answer)) return {contentWords(answer)};
    std::vector<std::vector<std::string>> found;
    for (const std::vector<std::string>& run : names(answer, lower)) {
      found.push_back(run);
      if (run.size() >= 3)
        for (std::size_t i = 0; i + 1 < run.size(); ++i) found.push_back({run[i], run[i + 1]});
    }
    return found;
  }

  // The names in an answer: runs of capitalised words never written in lower
  // case, stemmed.
  std::vector<std::vector<std::string>> names(const std::string& answer,
                                              const std::set<std::string>& lower) const {
    std::vector<bool> breaks;
    const std::vector<std::string> words = rawWords(answer, &breaks);
    std::vector<std::vector<std::string>> runs(1);
    for (std::size_t i = 0; i < words.size(); ++i) {
      const bool name = std::isupper(static_cast<unsigned char>(words[i][0])) &&
                        !lower.contains(stem(words[i])) && !kStopWords.contains(stem(words[i]));
      if (!name || breaks[i]) runs.emplace_back();
      if (name) runs.back().push_back(stem(words[i]));
    }
    std::erase_if(runs, [](const std::vector<std::string>& run) { return run.empty(); });
    return runs;
  }

  // Every place where another entry shows an entry's correct answer: in its
  // heading, question, explanation, or inside one of its answers. The same
  // answer offered again as a choice tells nothing, so it does not count.
  std::vector<std::string> revealedElsewhere() const {
    const std::set<std::string> lower = lowerCaseWords();
    std::vector<std::string> found;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string& correct = entries[i].answers[0];
      for (const std::vector<std::string>& key : keys(correct, lower)) {
        for (std::size_t j = 0; j < entries.size(); ++j) {
          if (j == i) continue;
          const QuestionEntry& e = entries[j];
          std::vector<std::string> texts = {e.category_heading,
                                            e.question_lines[0] + ' ' + e.question_lines[1],
                                            e.explanation_lines[0] + ' ' + e.explanation_lines[1]};
          for (const std::string& a : e.answers)
            if (a != correct) texts.push_back(a);
          for (const std::string& t : texts)
            if (containsRun(contentWords(t), key))
              found.push_back("entry " + std::to_string(i + 1) + "'s answer " + correct +
                              " shows in entry " + std::to_string(j + 1) + ": " + t);
        }
      }
    }
    return found;
  }

  // Every wrong answer that is the correct answer of another entry, or holds
  // its name or its number: a player who knows that entry strikes it out
  // here. Story titles are left out: thirty titles serve every story question.
  std::vector<std::string> wrongAnswersRightElsewhere() const {
    const std::set<std::string> lower = lowerCaseWords();
    std::vector<std::string> found;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      for (std::size_t k = 1; k < 4; ++k) {
        const std::string& wrong = entries[i].answers[k];
        if (isQuotedTitle(wrong)) continue;
        const std::vector<std::vector<std::string>> wrong_keys = keys(wrong, lower);
        for (std::size_t j = 0; j < entries.size(); ++j) {
          if (j == i) continue;
          const std::string& right = entries[j].answers[0];
          if (isQuotedTitle(right)) continue;
          bool same = contentWords(wrong) == contentWords(right) && !contentWords(wrong).empty();
          same = same || (numberValue(wrong) >= 0 && numberValue(wrong) == numberValue(right));
          for (const std::vector<std::string>& key : keys(right, lower))
            for (const std::vector<std::string>& w : wrong_keys)
              same = same || containsRun(w, key) || containsRun(key, w);
          if (same)
            found.push_back("entry " + std::to_string(i + 1) + " offers " + wrong +
                            ", the answer of entry " + std::to_string(j + 1));
        }
      }
    }
    return found;
  }

  // Every wrong answer with a name in it that the guide does not give as it
  // stands: either it builds a new name on one the guide gives to something
  // else ("Tessary Point Studios", "Lowmarrow Drama"), or it is made up, and
  // then it is made up for that one answer and shows nowhere else in the bank.
  // A title before a known name ("Captain Sorrow") makes no new name.
  std::vector<std::string> borrowedOrReusedNames() const {
    const std::set<std::string> lower = lowerCaseWords();
    const std::vector<std::string> guide_words = contentWords(guide);
    std::set<std::string> guide_names;
    for (const std::vector<std::string>& run : names(guide, lower))
      guide_names.insert(run.begin(), run.end());
    std::vector<std::string> found;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      for (std::size_t k = 1; k < 4; ++k) {
        const std::string& wrong = entries[i].answers[k];
        if (isQuotedTitle(wrong) || numberValue(wrong) >= 0) continue;
        for (const std::vector<std::string>& run : capitalisedRuns(wrong, lower)) {
          if (containsRun(guide_words, run)) continue;
          std::vector<std::string> core = run;
          while (!core.empty() && kHonorifics.contains(core.front())) core.erase(core.begin());
          if (containsRun(guide_words, core)) continue;
          if (std::any_of(core.begin(), core.end(),
                          [&](const std::string& w) { return guide_names.contains(w); })) {
            found.push_back("entry " + std::to_string(i + 1) + ": " + wrong +
                            " builds on a name the guide gives to something else");
            continue;
          }
          for (std::size_t j = 0; j < entries.size(); ++j) {
            const QuestionEntry& e = entries[j];
            std::vector<std::string> texts = {
                e.category_heading, e.question_lines[0] + ' ' + e.question_lines[1],
                e.explanation_lines[0] + ' ' + e.explanation_lines[1]};
            for (std::size_t m = 0; m < 4; ++m)
              if (j != i || m != k) texts.push_back(e.answers[m]);
            for (const std::string& t : texts)
              if (containsRun(contentWords(t), core))
                found.push_back("entry " + std::to_string(i + 1) + "'s made-up " + wrong +
                                " shows again in entry " + std::to_string(j + 1) + ": " + t);
          }
        }
      }
    }
    return found;
  }

  // Every word of a heading or question (or the series' own name, which the
  // player always has in view) that the correct answer shares with none of the
  // wrong ones.
  std::vector<std::string> pointedAtByWording() const {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const QuestionEntry& e = entries[i];
      std::vector<std::string> context =
          contentWords(e.category_heading + ' ' + e.question_lines[0] + ' ' + e.question_lines[1]);
      context.push_back("zarnovelle");
      const auto shares = [&](const std::string& answer, const std::string& q) {
        const std::vector<std::string> words = contentWords(answer);
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& w) { return related(w, q); });
      };
      for (const std::string& q : std::set<std::string>(context.begin(), context.end())) {
        if (!shares(e.answers[0], q)) continue;
        if (std::none_of(e.answers.begin() + 1, e.answers.end(),
                         [&](const std::string& a) { return shares(a, q); }))
          found.push_back("entry " + std::to_string(i + 1) + ": \"" + q + "\" points at " +
                          e.answers[0]);
      }
    }
    return found;
  }
};

// Every gap in a fill-in is this many underscores, whatever word it hides, so
// its length tells nothing about the answer.
constexpr std::size_t kGapLength = 6;

// Every fill-in whose gap is not the bank's one length.
std::vector<std::string> unevenGaps(const std::vector<QuestionEntry>& entries) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QuestionEntry& e = entries[i];
    for (const std::size_t run : underscoreRuns(e.question_lines[0] + ' ' + e.question_lines[1]))
      if (run != kGapLength)
        found.push_back("entry " + std::to_string(i + 1) + " has a gap of " + std::to_string(run) +
                        ": " + e.question_lines[0]);
  }
  return found;
}

// Words that bind to the word after them: a row that ends on one breaks a
// phrase in two, and each half is centred on a row of its own.
const std::set<std::string> kBindingWords = {
    "a",     "an",   "the",  "of",  "to",   "with", "and",   "or",    "but", "in",
    "into",  "on",   "at",   "by",  "for",  "from", "as",    "his",   "her", "its",
    "their", "my",   "your", "our", "this", "that", "these", "those", "who", "whose",
    "which", "what", "is",   "was", "does", "did",  "do",    "has",   "had", "very"};

// Every two-row question whose first row ends on a binding word (a mark
// after it, as in "Which of these is his?", closes the phrase).
std::vector<std::string> rowsBrokenInsideAPhrase(const std::vector<QuestionEntry>& entries) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QuestionEntry& e = entries[i];
    if (e.question_lines[1].empty() ||
        !std::isalnum(static_cast<unsigned char>(e.question_lines[0].back())))
      continue;
    const std::vector<std::string> words = rawWords(e.question_lines[0]);
    if (words.empty()) continue;
    std::string last = words.back();
    std::transform(last.begin(), last.end(), last.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (kBindingWords.contains(last))
      found.push_back("entry " + std::to_string(i + 1) + " breaks after \"" + last +
                      "\": " + e.question_lines[0]);
  }
  return found;
}

// Whether an entry asks in which story something happens: the commonest kind
// of question, which must not crowd out the others.
bool asksWhichStory(const QuestionEntry& e) {
  std::string q = e.question_lines[0] + ' ' + e.question_lines[1];
  std::transform(q.begin(), q.end(), q.begin(), [](unsigned char c) { return std::tolower(c); });
  return q.find("which story") != std::string::npos ||
         q.find("which of these stories") != std::string::npos;
}

// At most a quarter of the entries ask which story.
bool whichStoryWithinItsShare(const std::vector<QuestionEntry>& entries) {
  const auto asking = std::count_if(entries.begin(), entries.end(), asksWhichStory);
  return asking * 4 <= static_cast<long>(entries.size());
}

GiveAwayCheck checkOf(std::vector<QuestionEntry> entries) {
  return GiveAwayCheck{std::move(entries), guideText()};
}

TEST(QuestionBankText, EveryLineOfTheTextLandsInItsEntry) {
  // Each block must read back exactly as the bank holds it: an unknown tag, a
  // missing separator, a fifth answer or a CR would all make a block differ.
  const std::vector<std::string> blocks = textBlocks();
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(kEntries));
  for (int n = 1; n <= kEntries; ++n)
    EXPECT_EQ(blocks[static_cast<std::size_t>(n - 1)], blockOf(bank().entry(n))) << "entry " << n;
  EXPECT_EQ(kQuestionText[kQuestionTextSize], '\0');
  EXPECT_EQ(std::string(kQuestionText, kQuestionTextSize).find('\0'), std::string::npos);
}

TEST(QuestionBankText, FillingAgainReplacesEveryField) {
  QuestionBank b;
  fillQuestionBank(b);
  for (QuestionEntry& e : b.entries) {
    e.category_heading = "STALE";
    e.question_lines = {"stale", "stale"};
    e.answers = {"x", "x", "x", "x"};
    e.explanation_lines = {"stale", "stale"};
  }
  fillQuestionBank(b);
  for (int n = 1; n <= kEntries; ++n)
    EXPECT_EQ(blockOf(b.entry(n)), blockOf(bank().entry(n))) << "entry " << n;
}

TEST(QuestionBank, EntryNumbersRunFromOneToHundred) {
  const QuestionBank& b = bank();
  EXPECT_EQ(&b.entry(1), &b.entries.front());
  EXPECT_EQ(&b.entry(100), &b.entries.back());
  EXPECT_EQ(&b.entry(42), &b.entries[41]);
}

#ifndef NDEBUG
TEST(QuestionBankDeathTest, NumbersOutsideOneToHundredAreCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(bank().entry(0), "");
  EXPECT_DEATH(bank().entry(101), "");
}
#endif

TEST(QuestionBankContent, EveryEntryIsCompleteAndFitsItsRow) {
  for (int n = 1; n <= kEntries; ++n) {
    SCOPED_TRACE(label(n));
    const QuestionEntry& e = bank().entry(n);

    const std::string& h = e.category_heading;
    EXPECT_GE(h.size(), 4u);
    EXPECT_LE(h.size(), 18u);
    EXPECT_TRUE(std::all_of(h.begin(), h.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '\'';
    })) << h;

    EXPECT_GE(e.question_lines[0].size(), 17u);
    EXPECT_LE(e.question_lines[0].size(), 73u);
    if (!e.question_lines[1].empty()) {
      EXPECT_GE(e.question_lines[1].size(), 7u);
      EXPECT_LE(e.question_lines[1].size(), 70u);
    }
    for (const std::string& a : e.answers) {
      EXPECT_GE(a.size(), 1u);
      EXPECT_LE(a.size(), 47u);
    }
    if (!e.explanation_lines[0].empty()) {
      EXPECT_GE(e.explanation_lines[0].size(), 37u);
      EXPECT_LE(e.explanation_lines[0].size(), 75u);
    }
    if (!e.explanation_lines[1].empty()) {
      EXPECT_FALSE(e.explanation_lines[0].empty()) << "explanation line 2 without line 1";
      EXPECT_GE(e.explanation_lines[1].size(), 9u);
      EXPECT_LE(e.explanation_lines[1].size(), 73u);
    }

    const std::vector<std::string> texts = {h,
                                            e.question_lines[0],
                                            e.question_lines[1],
                                            e.answers[0],
                                            e.answers[1],
                                            e.answers[2],
                                            e.answers[3],
                                            e.explanation_lines[0],
                                            e.explanation_lines[1]};
    for (const std::string& t : texts) {
      EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](char c) { return c >= 32 && c <= 126; })) << t;
      if (t.empty()) continue;
      EXPECT_NE(t.front(), ' ') << '[' << t << ']';
      EXPECT_NE(t.back(), ' ') << '[' << t << ']';
      EXPECT_EQ(t.find("  "), std::string::npos) << '[' << t << ']';
    }
  }
}

TEST(QuestionBankContent, LineCountsMatchTheDesign) {
  EXPECT_EQ(countEntries([](const QuestionEntry& e) { return !e.question_lines[1].empty(); }), 35);
  EXPECT_EQ(countEntries([](const QuestionEntry& e) { return !e.explanation_lines[0].empty(); }),
            48);
  EXPECT_EQ(countEntries([](const QuestionEntry& e) { return !e.explanation_lines[1].empty(); }),
            13);
}

TEST(QuestionBankContent, HeadingsAreSharedAsDesigned) {
  std::map<std::string, int> uses;
  for (int n = 1; n <= kEntries; ++n) ++uses[bank().entry(n).category_heading];
  std::vector<int> shares;
  for (const auto& [heading, count] : uses) shares.push_back(count);
  std::sort(shares.rbegin(), shares.rend());

  std::vector<int> expected = {21, 13, 8, 4, 4, 3, 3, 2, 2, 2, 2, 2};
  expected.insert(expected.end(), 34, 1);
  EXPECT_EQ(uses.size(), 46u);
  EXPECT_EQ(shares, expected);
}

TEST(QuestionBankContent, TitlesAndQuotationsAreWhereTheyBelong) {
  const std::set<std::string> titles = guideTitles();
  ASSERT_EQ(titles.size(), 32u) << "the guide lists 30 stories and 2 specials";

  int all_titles = 0;
  int three_titles = 0;
  for (int n = 1; n <= kEntries; ++n) {
    SCOPED_TRACE(label(n));
    const QuestionEntry& e = bank().entry(n);
    const int quoted = quotedAnswers(e);
    all_titles += quoted == 4 ? 1 : 0;
    three_titles += quoted == 3 ? 1 : 0;
    for (const std::string& a : e.answers) {
      // Any answer with a quote in it names a story, so it is a whole title the guide knows.
      if (hasQuote(a)) {
        EXPECT_TRUE(isQuotedTitle(a)) << a;
        EXPECT_TRUE(titles.contains(a)) << a << " is not a story in SERIES.md";
      }
    }
    // A quotation may open in question line 1 and close in line 2, so the
    // balance is taken over both lines together.
    EXPECT_EQ(quoteCount(e.question_lines[0] + e.question_lines[1]) % 2, 0);
    EXPECT_EQ(quoteCount(e.explanation_lines[0] + e.explanation_lines[1]) % 2, 0);
    EXPECT_FALSE(hasQuote(e.category_heading));
  }
  EXPECT_EQ(all_titles, 35);
  EXPECT_EQ(three_titles, 1);
  EXPECT_EQ(countEntries([](const QuestionEntry& e) {
              return hasQuote(e.question_lines[0]) || hasQuote(e.question_lines[1]);
            }),
            40);
  EXPECT_EQ(countEntries([](const QuestionEntry& e) {
              return hasQuote(e.explanation_lines[0]) || hasQuote(e.explanation_lines[1]);
            }),
            18);
}

TEST(QuestionBankContent, FillInEntriesHaveOneGapEach) {
  int fill_ins = 0;
  for (int n = 1; n <= kEntries; ++n) {
    SCOPED_TRACE(label(n));
    const QuestionEntry& e = bank().entry(n);
    // Joined with a blank, so a gap can never seem to run across the line break.
    const std::vector<std::size_t> runs =
        underscoreRuns(e.question_lines[0] + ' ' + e.question_lines[1]);
    if (!runs.empty()) {
      ++fill_ins;
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_GE(runs[0], 3u);
      EXPECT_LE(runs[0], 18u);
    }
    for (const std::string& t : {e.category_heading, e.answers[0], e.answers[1], e.answers[2],
                                 e.answers[3], e.explanation_lines[0], e.explanation_lines[1]})
      EXPECT_EQ(t.find('_'), std::string::npos) << t;
  }
  EXPECT_EQ(fill_ins, 12);
}

TEST(QuestionBankContent, NoEntryRepeatsAnAnswer) {
  for (int n = 1; n <= kEntries; ++n) {
    SCOPED_TRACE(label(n));
    std::set<std::string> seen;
    for (std::string a : bank().entry(n).answers) {
      std::transform(a.begin(), a.end(), a.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      EXPECT_TRUE(seen.insert(a).second) << a;
    }
  }
}

TEST(QuestionBankContent, TwoLineQuestionsBreakBetweenWords) {
  // A word torn in two shows as two pieces that join into a word the series
  // uses ("o" + "ut"), so the words either side of a break must not.
  std::vector<std::string> vocabulary = wordList(guideText());
  ASSERT_FALSE(vocabulary.empty());
  for (int n = 1; n <= kEntries; ++n) {
    const std::vector<std::string> words = wordList(blockOf(bank().entry(n)));
    vocabulary.insert(vocabulary.end(), words.begin(), words.end());
  }
  const std::set<std::string> known(vocabulary.begin(), vocabulary.end());

  for (int n = 1; n <= kEntries; ++n) {
    const QuestionEntry& e = bank().entry(n);
    const std::string& first = e.question_lines[0];
    const std::string& second = e.question_lines[1];
    if (second.empty()) continue;
    SCOPED_TRACE(label(n));
    // Broken only because it does not fit: joined by one blank it would not fit a row.
    EXPECT_GT(first.size() + 1 + second.size(), 73u);
    // Line 1 ends a word and line 2 starts the next one, not a hyphen, blank
    // or punctuation mark torn from the word before it.
    EXPECT_NE(first.back(), '-');
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(second.front())) || second.front() == '"')
        << second;
    const std::vector<std::string> before = wordList(first);
    const std::vector<std::string> after = wordList(second);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_FALSE(known.contains(before.back() + after.front()))
        << before.back() << " | " << after.front();
  }
}

TEST(QuestionBankContent, TheLongestAnswerIsUsuallyWrong) {
  // A player who always picks the longest answer must lose more than he wins.
  const int longest_is_correct = countEntries([](const QuestionEntry& e) {
    return std::all_of(e.answers.begin() + 1, e.answers.end(),
                       [&](const std::string& a) { return e.answers[0].size() > a.size(); });
  });
  EXPECT_LT(longest_is_correct, kEntries / 2);
  const int shortest_is_correct = countEntries([](const QuestionEntry& e) {
    return std::all_of(e.answers.begin() + 1, e.answers.end(),
                       [&](const std::string& a) { return e.answers[0].size() < a.size(); });
  });
  EXPECT_LT(shortest_is_correct, kEntries / 2);
}

QuestionEntry fixture(std::string heading, std::string q1, std::string q2,
                      std::array<std::string, 4> answers, std::string e1 = "") {
  return {
      std::move(heading), {std::move(q1), std::move(q2)}, std::move(answers), {std::move(e1), ""}};
}

TEST(QuestionBankGiveAways, TheCheckFlagsAnswersToldElsewhere) {
  // Each pair: an entry, then another whose text gives its answer away. Only
  // names and titles are looked for: an answer of plain words (a trade, what a
  // coat is made of) is left to the reader of the guide.
  const std::vector<std::pair<QuestionEntry, QuestionEntry>> cases = {
      {fixture("CHARACTERS", "Oswin Tarl keeps his clock shop on ____ Street.", "",
               {"Cog", "Needle", "Candle", "Tallow"}),
       fixture("OSWIN TARL", "How many pairs of spectacles does",
               "the cleverest fool on Cog Street wear?", {"Three", "Two", "Four", "One"})},
      {fixture("CHARACTERS", "Who leads the masked Dimmers?", "",
               {"Sister Ashe", "Mother Gannet", "Nell Ardry", "Ulla Brennock"}),
       fixture(
           "THE STORIES", "In which story does the archive burn, and Sister Ashe lead the",
           "Dimmers?",
           {"\"The Ledger Burns\"", "\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\""})},
      {fixture(
           "THE STORIES", "In which story does a still canal show Vessa the past?", "",
           {"\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\"", "\"The Tin Parliament\""}),
       fixture("THE STORIES", "Vessa glimpsed her father in \"Glasswater\". Where is he found?", "",
               {"\"The Grey Cartographer\"", "\"Pellam Alone\"", "\"Wick and Wire\"",
                "\"The Tin Parliament\""})},
      {fixture("THE STORIES", "Which story reveals the Fogwright's old master?", "",
               {"\"Mallik's Mirror\"", "\"Pellam Alone\"", "\"Wick and Wire\"",
                "\"The Tin Parliament\""}),
       fixture("PRODUCERS", "Who produced the seasons up to \"Mallik's Mirror\"?", "",
               {"Hedda Marwick", "Barnaby Stroud", "Leopold Fenn", "Ingrid Maelor"})},
      {fixture("THE WICKHOUSE", "The Wickhouse stands on the island of ______ Rest.", "",
               {"Hesper's", "Gannet's", "Vantry's", "Sorrow's"}),
       // Inside another entry's answer is just as telling.
       fixture("THE STORIES", "What is Kit's own ferry called?", "",
               {"The Grey Heron", "The Little Hesper", "The Wick", "The Lowmarrow"})},
      // Two neighbouring words of a longer name are enough.
      {fixture("THE CAST", "Tomas Vellacott played which character?", "",
               {"Captain Idrys Sorrow", "Oswin Tarl", "Jory Orlaine", "Kit Marrable"}),
       fixture(
           "THE STORIES", "In which story does Idrys Sorrow hear his brother?", "",
           {"\"Harbour of Whispers\"", "\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\""})},
  };
  for (const auto& [asked, telling] : cases) {
    SCOPED_TRACE(asked.question_lines[0]);
    EXPECT_EQ(checkOf({asked, telling}).revealedElsewhere().size(), 1u);
    // Without the telling entry the same answer shows nowhere.
    const QuestionEntry quiet = fixture("TRIVIA", "Something else entirely is asked here.", "",
                                        {"Ten", "Nine", "Eight", "Seven"});
    EXPECT_TRUE(checkOf({asked, quiet}).revealedElsewhere().empty());
  }
}

TEST(QuestionBankGiveAways, TheCheckLeavesNumbersPlainWordsAndRepeatedChoicesAlone) {
  const std::vector<QuestionEntry> entries = {
      fixture("THE QUORIX", "How many windows of coloured glass does the Quorix have?", "",
              {"Twelve", "Six", "Eight", "Nine"}),
      fixture(
          "THE STORIES", "Twelve windows light the way for Vessa in which story?", "",
          {"\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\"", "\"The Tin Parliament\""}),
      fixture(
          "THE STORIES", "In which story does Vessa lose her shadow?", "",
          {"\"Pellam Alone\"", "\"Glasswater\"", "\"Wick and Wire\"", "\"The Tin Parliament\""}),
  };
  // "Twelve" is a number; "Glasswater" and "Pellam Alone" come back only as
  // choices, which gives neither away.
  EXPECT_TRUE(checkOf(entries).revealedElsewhere().empty());
}

TEST(QuestionBankGiveAways, TheCheckFlagsQuestionsThatPointAtTheirAnswer) {
  const std::vector<QuestionEntry> entries = {
      // A name in the question that only the correct title carries.
      fixture("THE STORIES", "Which story is about Ulla Brennock's claim on the chain?", "",
              {"\"The Brennock Inheritance\"", "\"The Lantern Fair\"", "\"Pellam Alone\"",
               "\"Wick and Wire\""}),
      // The heading does it.
      fixture(
          "PELLAM", "In which story does Vessa appear only in the last episode?", "",
          {"\"Pellam Alone\"", "\"The Tin Parliament\"", "\"Glasswater\"", "\"Wick and Wire\""}),
      // A possessive and a plural are still the same word.
      fixture("THE STORIES", "In which story does the clockmaker Oswin Tarl first appear?", "",
              {"\"The Clockmaker's Wager\"", "\"The Weeping Orrery\"", "\"Wick and Wire\"",
               "\"The Tin Parliament\""}),
      fixture(
          "THE STORIES", "Which story was filmed out on the Marrowby salt marshes?", "",
          {"\"The Long Marsh\"", "\"Glasswater\"", "\"Smoke Over Tessary\"", "\"Pellam Alone\""}),
      // A name that opens like the character's: the voice of Pellam.
      fixture("THE CAST", "Who gave Pellam his voice?", "",
              {"Dorrit Pelloe", "Ivo Stannage", "Elspeth Trenear", "Marigold Yarrowby"}),
      // The series' own name gives the rest.
      fixture("NAMES", "Ossian Drell named the series after his grandmothers, Zara and _______.",
              "", {"Novelle", "Nora", "Velma", "Noelle"}),
  };
  for (const QuestionEntry& e : entries)
    EXPECT_EQ(checkOf({e}).pointedAtByWording().size(), 1u) << e.question_lines[0];

  // A shared word that a wrong answer shares too points at nothing.
  const std::vector<QuestionEntry> fair = {
      fixture("THE STORIES", "In which story does a bell ring the fog into the city?", "",
              {"\"The Drowned Bell\"", "\"Nine Bells for Vessa\"", "\"Glasswater\"",
               "\"Wick and Wire\""}),
  };
  EXPECT_TRUE(checkOf(fair).pointedAtByWording().empty());
}

TEST(QuestionBankElimination, TheChecksFlagWrongAnswersAPlayerCanStrikeOut) {
  const QuestionEntry smuggler =
      fixture("THE CAST", "Who played the smuggler Captain Sorrow?", "",
              {"Tomas Vellacott", "Osgood Plimm", "Hester Vane", "Caspar Nightly"});
  const QuestionEntry windows = fixture("THE QUORIX", "How many windows does the Quorix have?", "",
                                        {"Twelve", "Seven", "Fifteen", "Nineteen"});
  // Each case: a fixture bank and how many findings each check must make.
  struct Case {
    std::string what;
    std::vector<QuestionEntry> entries;
    std::size_t right_elsewhere;
    std::size_t borrowed_or_reused;
  };
  const std::vector<Case> cases = {
      {"clean: every wrong answer made up once or known in its role, no number right elsewhere",
       {smuggler, windows,
        // A title before a name the guide gives makes no new name.
        fixture("CHARACTERS", "What does Vessa's father choose to do?", "",
                {"To go back into the fog", "To sail with Captain Sorrow", "To rejoin the Guild",
                 "To take the chain"})},
       0,
       0},
      {"a closed set: the other cast entry's answer offered as wrong",
       {smuggler, fixture("THE CAST", "Who played Oswin Tarl?", "",
                          {"Fenwick Dray", "Tomas Vellacott", "Mabel Quist", "Rollo Femm"})},
       1,
       0},
      {"a number right in another entry, as a word or in figures",
       {windows, fixture("CHARACTERS", "How many years before had Jory vanished?", "",
                         {"Ten", "12", "Three", "Seven"})},
       1,
       0},
      {"a name the guide gives a lighthouse, made into a studio",
       {fixture("BEHIND THE SCENES", "Where were the studio scenes recorded?", "",
                {"Fennick Lane Studios", "Tessary Studios", "Brinmoor Studios", "Gallowfield"})},
       0,
       1},
      {"another entry's answer inside a longer name, which borrows it for a studio",
       {fixture("LOCATIONS", "Which lighthouse played the Last Lighthouse?", "",
                {"Tessary Point", "Gull Ness", "Scarn Head", "Skerrow Light"}),
        fixture(
            "BEHIND THE SCENES", "Where were the studio scenes recorded?", "",
            {"Fennick Lane Studios", "Tessary Point Studios", "Brinmoor Studios", "Gallowfield"})},
       1,
       1},
      {"one made-up name offered twice",
       {smuggler, fixture("THE CAST", "Who played Oswin Tarl?", "",
                          {"Fenwick Dray", "Hester Vane", "Mabel Quist", "Rollo Femm"})},
       0,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GiveAwayCheck check = checkOf(c.entries);
    EXPECT_EQ(check.wrongAnswersRightElsewhere().size(), c.right_elsewhere);
    EXPECT_EQ(check.borrowedOrReusedNames().size(), c.borrowed_or_reused);
  }
  // Story titles serve every story question and are not struck out.
  const std::vector<QuestionEntry> stories = {
      fixture(
          "THE STORIES", "In which story does a still canal show the past?", "",
          {"\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\"", "\"The Tin Parliament\""}),
      fixture(
          "THE STORIES", "In which story is Vessa alone for most of it?", "",
          {"\"Pellam Alone\"", "\"Glasswater\"", "\"Wick and Wire\"", "\"The Tin Parliament\""}),
  };
  EXPECT_TRUE(checkOf(stories).wrongAnswersRightElsewhere().empty());
}

TEST(QuestionBankElimination, GapsAllHaveOneLength) {
  const std::string gap(kGapLength, '_');
  const QuestionEntry motto =
      fixture("THE GUILD", "The Guild's motto: \"We remember the " + gap + ".\"", "",
              {"way", "lamps", "names", "drowned"});
  const QuestionEntry street =
      fixture("OSWIN TARL", "Oswin keeps his workshop on " + gap + " Street.", "",
              {"Cog", "Pin", "Gear", "Ratchet"});
  EXPECT_TRUE(unevenGaps({motto, street}).empty());
  // A gap as long as the word it hides, and one twice the length.
  const QuestionEntry fitted = fixture("OSWIN TARL", "Oswin keeps his workshop on ___ Street.", "",
                                       {"Cog", "Pin", "Gear", "Ratchet"});
  EXPECT_EQ(unevenGaps({motto, fitted}).size(), 1u);
  const QuestionEntry wide = fixture("OSWIN TARL", "Oswin keeps his workshop on",
                                     gap + gap + " Street.", {"Cog", "Pin", "Gear", "Ratchet"});
  EXPECT_EQ(unevenGaps({wide}).size(), 1u);
}

TEST(QuestionBankElimination, RowsBreakBetweenPhrases) {
  const std::vector<QuestionEntry> broken = {
      fixture("THE STORIES", "In which story does Mallik stand at the", "grave of his old master?",
              {"\"Mallik's Mirror\"", "\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\""}),
      fixture("THE CAST", "Who gave Pellam his voice, on television and in", "the radio series?",
              {"Dorrit Skelland", "Ivo Stannage", "Elspeth Trenear", "Marigold Yarrowby"}),
  };
  EXPECT_EQ(rowsBrokenInsideAPhrase(broken).size(), 2u);
  const std::vector<QuestionEntry> whole = {
      fixture(
          "WRITERS", "Ossian Drell wrote ten of the thirty stories. Which is his?",
          "Only one of these four.",
          {"\"A Light on Candle Row\"", "\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\""}),
      fixture("THE STORIES", "In which story does Mallik stand at Corvin's grave,",
              "and say \"You taught me everything but mercy\"?",
              {"\"Mallik's Mirror\"", "\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\""}),
      fixture("THE QUORIX", "How many windows of coloured glass does the Quorix have?", "",
              {"Twelve", "Nine", "Eighteen", "Twenty"}),
  };
  EXPECT_TRUE(rowsBrokenInsideAPhrase(whole).empty());
}

TEST(QuestionBankElimination, AtMostAQuarterAskWhichStory) {
  const QuestionEntry story = fixture(
      "THE STORIES", "In which story does a still canal show the past?", "",
      {"\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\"", "\"The Tin Parliament\""});
  const QuestionEntry listed = fixture(
      "WRITERS", "Which of these stories did Ossian Drell write?", "",
      {"\"The Heron and the Hook\"", "\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\""});
  const QuestionEntry other = fixture("THE QUORIX", "How many windows does the Quorix have?", "",
                                      {"Twelve", "Seven", "Fifteen", "Nineteen"});
  EXPECT_TRUE(asksWhichStory(story));
  EXPECT_TRUE(asksWhichStory(listed));
  EXPECT_FALSE(asksWhichStory(other));
  EXPECT_TRUE(whichStoryWithinItsShare({story, other, other, other}));
  EXPECT_FALSE(whichStoryWithinItsShare({story, listed, other, other}));
}

TEST(QuestionBankElimination, NothingInTheBankIsLeftToEliminate) {
  const std::vector<QuestionEntry> entries(bank().entries.begin(), bank().entries.end());
  const GiveAwayCheck check = checkOf(entries);
  for (const std::string& finding : check.wrongAnswersRightElsewhere()) ADD_FAILURE() << finding;
  for (const std::string& finding : check.borrowedOrReusedNames()) ADD_FAILURE() << finding;
  for (const std::string& finding : unevenGaps(entries)) ADD_FAILURE() << finding;
  for (const std::string& finding : rowsBrokenInsideAPhrase(entries)) ADD_FAILURE() << finding;
  EXPECT_TRUE(whichStoryWithinItsShare(entries))
      << std::count_if(entries.begin(), entries.end(), asksWhichStory) << " ask which story";
}

TEST(QuestionBankGiveAways, NoAnswerIsToldBeforeItIsAsked) {
  const GiveAwayCheck check =
      checkOf(std::vector<QuestionEntry>(bank().entries.begin(), bank().entries.end()));
  for (const std::string& finding : check.revealedElsewhere()) ADD_FAILURE() << finding;
  for (const std::string& finding : check.pointedAtByWording()) ADD_FAILURE() << finding;
}

}  // namespace
}  // namespace zarn
