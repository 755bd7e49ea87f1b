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

#include "bank/finding.h"
#include "bank/pack_check.h"
#include "bank/pack_rules.h"
#include "bank/pack_text.h"
#include "bank/text_words.h"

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

int quotedAnswers(const QuestionEntry& e) {
  return static_cast<int>(std::count_if(e.answers.begin(), e.answers.end(),
                                        [](const std::string& a) { return isQuotedTitle(a); }));
}

int countEntries(const std::function<bool(const QuestionEntry&)>& pred) {
  int count = 0;
  for (int n = 1; n <= kEntries; ++n) count += pred(bank().entry(n)) ? 1 : 0;
  return count;
}

// The blocks of the embedded text as they stand in the file, notes left out:
// the header's first, then one for each entry.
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

// --- Give-aways: the product's rules, over fixtures and over the bank ---------

// The rules of pack_rules.h run over `entries` as a bank with the built-in
// header (its title is in view of every question) and the series guide,
// their findings by rule as "line:column: message".
struct GiveAwayCheck {
  Findings findings;

  std::vector<std::string> of(Rule rule) const {
    std::vector<std::string> found;
    for (const Finding& f : findings.kept)
      if (f.rule == rule)
        found.push_back(std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + f.message);
    return found;
  }
  std::vector<std::string> revealedElsewhere() const { return of(Rule::ToldElsewhere); }
  std::vector<std::string> pointedAtByWording() const { return of(Rule::PointsAtAnswer); }
  std::vector<std::string> wrongAnswersRightElsewhere() const { return of(Rule::RightElsewhere); }
  std::vector<std::string> closedSets() const { return of(Rule::ClosedSet); }
  std::vector<std::string> borrowedOrReusedNames() const {
    std::vector<std::string> found = of(Rule::BorrowedName);
    const std::vector<std::string> reused = of(Rule::ReusedName);
    found.insert(found.end(), reused.begin(), reused.end());
    return found;
  }
};

GiveAwayCheck checkOf(std::vector<QuestionEntry> entries) {
  QuestionBank b;
  b.header = bank().header;
  b.entries = std::move(entries);
  PackPlaces places;
  writePack(b, &places);
  const std::string guide = guideText();
  GiveAwayCheck check;
  checkRules(b, places, RuleOptions{guide}, check.findings);
  return check;
}

// Every fill-in whose gap is not the bank's one length.
std::vector<std::string> unevenGaps(const std::vector<QuestionEntry>& entries) {
  return checkOf(entries).of(Rule::GapLength);
}

// Every two-row question whose first row ends inside a phrase.
std::vector<std::string> rowsBrokenInsideAPhrase(const std::vector<QuestionEntry>& entries) {
  return checkOf(entries).of(Rule::RowBreak);
}

// Whether an entry's answers are mostly story titles: one kind of question,
// however it is worded ("In which story...", "Which of these ran to...",
// "Which of these, if any..."), which must not crowd out the others.
bool offersTitles(const QuestionEntry& e) { return quotedAnswers(e) >= 3; }

// At most three entries in eight offer titles.
bool titlesWithinTheirShare(const std::vector<QuestionEntry>& entries) {
  const auto offering = std::count_if(entries.begin(), entries.end(), offersTitles);
  return offering * 8 <= static_cast<long>(entries.size()) * 3;
}

TEST(QuestionBankText, EveryLineOfTheTextLandsInItsEntry) {
  // Each block must read back exactly as the bank holds it: an unknown tag, a
  // missing separator, a fifth answer or a CR would all make a block differ.
  const std::vector<std::string> blocks = textBlocks();
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(kEntries) + 1);
  EXPECT_EQ(blocks[0],
            "title: Zarnovelle Trivia Game Vol.1\n"
            "author: The Zarnovelle Trivia developers\n"
            "licence: MIT\n"
            "id: zarnovelle\n"
            "description: The 100 questions the game ships with, about the television series "
            "Zarnovelle.\n"
            "language: en\n");
  const BankHeader& h = bank().header;
  EXPECT_EQ(h.title + "|" + h.author + "|" + h.licence + "|" + h.id + "|" + h.language,
            "Zarnovelle Trivia Game Vol.1|The Zarnovelle Trivia developers|MIT|zarnovelle|en");
  for (int n = 1; n <= kEntries; ++n)
    EXPECT_EQ(blocks[static_cast<std::size_t>(n)], blockOf(bank().entry(n))) << "entry " << n;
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
  // A player who always picks the longest (or shortest) answer must lose more
  // than he wins: the rule finds nothing in the bank.
  const GiveAwayCheck check =
      checkOf(std::vector<QuestionEntry>(bank().entries.begin(), bank().entries.end()));
  for (const std::string& finding : check.of(Rule::LongestAnswer)) ADD_FAILURE() << finding;
  for (const std::string& finding : check.of(Rule::ShortestAnswer)) ADD_FAILURE() << finding;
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
          "PELLAM", "In which story does Vessa appear in the last episode and no other?", "",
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
    std::size_t closed_set;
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
       0,
       0},
      {"a closed set: the other cast entry's answer offered as wrong",
       {smuggler, fixture("THE CAST", "Who played Oswin Tarl?", "",
                          {"Fenwick Dray", "Tomas Vellacott", "Mabel Quist", "Rollo Femm"})},
       0,
       1,
       0},
      {"a number right in another entry, as a word or in figures",
       {windows, fixture("CHARACTERS", "How many years before had Jory vanished?", "",
                         {"Ten", "12", "Three", "Seven"})},
       0,
       1,
       0},
      {"a name the guide gives a lighthouse, made into a studio",
       {fixture("BEHIND THE SCENES", "Where were the studio scenes recorded?", "",
                {"Fennick Lane Studios", "Tessary Studios", "Brinmoor Studios", "Gallowfield"})},
       0,
       0,
       1},
      {"another entry's answer inside a longer name, which borrows it for a studio",
       {fixture("LOCATIONS", "Which lighthouse played the Last Lighthouse?", "",
                {"Tessary Point", "Gull Ness", "Scarn Head", "Skerrow Light"}),
        fixture(
            "BEHIND THE SCENES", "Where were the studio scenes recorded?", "",
            {"Fennick Lane Studios", "Tessary Point Studios", "Brinmoor Studios", "Gallowfield"})},
       1,
       0,
       1},
      {"one made-up name offered twice",
       {smuggler, fixture("THE CAST", "Who played Oswin Tarl?", "",
                          {"Fenwick Dray", "Hester Vane", "Mabel Quist", "Rollo Femm"})},
       0,
       0,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GiveAwayCheck check = checkOf(c.entries);
    EXPECT_EQ(check.wrongAnswersRightElsewhere().size(), c.right_elsewhere);
    EXPECT_EQ(check.closedSets().size(), c.closed_set);
    EXPECT_EQ(check.borrowedOrReusedNames().size(), c.borrowed_or_reused);
  }
  // A title offered again is only ever the same title: the closed set's to
  // judge. Each entry here offers the other's answer, and its own right
  // answer answers nothing else, so both wrong titles can be struck out.
  const std::vector<QuestionEntry> stories = {
      fixture(
          "THE STORIES", "In which story does a still canal show the past?", "",
          {"\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\"", "\"The Tin Parliament\""}),
      fixture(
          "THE STORIES", "In which story is Vessa alone for most of it?", "",
          {"\"Pellam Alone\"", "\"Glasswater\"", "\"Wick and Wire\"", "\"The Tin Parliament\""}),
  };
  EXPECT_TRUE(checkOf(stories).wrongAnswersRightElsewhere().empty());
  EXPECT_EQ(checkOf(stories).closedSets().size(), 2u);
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

TEST(QuestionBankElimination, AtMostThreeEntriesInEightOfferTitles) {
  const QuestionEntry story = fixture(
      "THE STORIES", "In which story does a still canal show the past?", "",
      {"\"Glasswater\"", "\"Pellam Alone\"", "\"Wick and Wire\"", "\"The Tin Parliament\""});
  // Worded without "story", and with one answer that is no title: the same kind.
  const QuestionEntry listed =
      fixture("EPISODE COUNTS", "Which of these, if any, ran to six episodes?", "",
              {"\"The Heron and the Hook\"", "\"Glasswater\"", "\"Pellam Alone\"", "None of them"});
  const QuestionEntry two =
      fixture("WRITERS", "Who wrote \"Glasswater\"?", "",
              {"Rufus Anselm", "\"Glasswater\"'s own cast", "Ossian Drell", "\"Pellam Alone\""});
  const QuestionEntry other = fixture("THE QUORIX", "How many windows does the Quorix have?", "",
                                      {"Twelve", "Seven", "Fifteen", "Nineteen"});
  EXPECT_TRUE(offersTitles(story));
  EXPECT_TRUE(offersTitles(listed));
  EXPECT_FALSE(offersTitles(two));
  EXPECT_FALSE(offersTitles(other));
  // Three in eight is the most.
  EXPECT_TRUE(titlesWithinTheirShare({story, listed, story, other, other, two, other, other}));
  EXPECT_FALSE(titlesWithinTheirShare({story, listed, story, listed, other, two, other, other}));
}

TEST(QuestionBankElimination, NothingInTheBankIsLeftToEliminate) {
  const std::vector<QuestionEntry> entries(bank().entries.begin(), bank().entries.end());
  const GiveAwayCheck check = checkOf(entries);
  for (const std::string& finding : check.wrongAnswersRightElsewhere()) ADD_FAILURE() << finding;
  for (const std::string& finding : check.borrowedOrReusedNames()) ADD_FAILURE() << finding;
  for (const std::string& finding : unevenGaps(entries)) ADD_FAILURE() << finding;
  for (const std::string& finding : rowsBrokenInsideAPhrase(entries)) ADD_FAILURE() << finding;
  EXPECT_TRUE(titlesWithinTheirShare(entries))
      << std::count_if(entries.begin(), entries.end(), offersTitles) << " offer titles";
}

TEST(QuestionBankElimination, TheWholeCheckFindsNothingInTheBank) {
  // Every rule, as zarnovelle-pack check runs them on the built-in bank with
  // its guide: the build prints no warning, and the tool exits with 0.
  const CheckedPack checked =
      checkPack(std::string(kQuestionText, kQuestionTextSize), RuleOptions{guideText()});
  for (const Finding& f : checked.findings.kept)
    ADD_FAILURE() << formatFinding("src/bank/questions.txt", f);
  EXPECT_EQ(checked.findings.total(), 0);
}

TEST(QuestionBankGiveAways, NoAnswerIsToldBeforeItIsAsked) {
  const GiveAwayCheck check =
      checkOf(std::vector<QuestionEntry>(bank().entries.begin(), bank().entries.end()));
  for (const std::string& finding : check.revealedElsewhere()) ADD_FAILURE() << finding;
  for (const std::string& finding : check.pointedAtByWording()) ADD_FAILURE() << finding;
}

}  // namespace
}  // namespace zarn
