#include "bank/pack_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "bank/finding.h"
#include "bank/pack_check.h"
#include "bank/pack_text.h"

namespace zarn {
namespace {

// The header takes lines 1 to 4 and a blank line; the first entry's heading
// is on line 6, and each entry made by entry() takes 7 lines with the blank
// after it, so entry k (from 0) has its heading on line 6 + 7k, its question
// on the next line and its answers on the four after that.
constexpr const char* kHeader =
    "title: Weather at Sea\nauthor: Ada Quill\nlicence: CC0\nid: weather\n\n";

std::string entry(const std::string& question, const std::array<std::string, 4>& answers,
                  const std::string& heading = "WEATHER") {
  std::string text = "H: " + heading + "\nQ: " + question + "\n";
  for (const std::string& a : answers) text += "A: " + a + "\n";
  return text + "\n";
}

int headingLine(int k) { return 6 + 7 * k; }
int answerLine(int k, int a) { return headingLine(k) + 2 + a; }

// The findings of `rule` in the pack of `entries`, as "LINE:COLUMN".
std::vector<std::string> found(const std::vector<std::string>& entries, Rule rule,
                               std::string_view guide = "") {
  std::string text = kHeader;
  for (const std::string& e : entries) text += e;
  const CheckedPack checked = checkPack(text, RuleOptions{guide});
  std::vector<std::string> out;
  for (const Finding& f : checked.findings.kept)
    if (f.rule == rule) out.push_back(std::to_string(f.line) + ":" + std::to_string(f.column));
  return out;
}

std::string at(int line, int column = 4) {
  return std::to_string(line) + ":" + std::to_string(column);
}

using Places = std::vector<std::string>;

TEST(PackRulesTest, EachRuleFindsItsFaultAtItsPlaceAndLeavesTheFairCaseAlone) {
  struct Case {
    std::string what;
    Rule rule;
    std::vector<std::string> entries;
    Places places;
  };
  const std::string bell = "\"The Drowned Bell\"";
  const std::vector<Case> cases = {
      // Errors across texts.
      {"an answer given twice, whatever its case",
       Rule::RepeatedAnswer,
       {entry("What hides the sea?", {"Fog", "Smoke", "smoke", "Dust"})},
       {at(answerLine(0, 2))}},
      {"the same question and right answer twice",
       Rule::DuplicateEntry,
       {entry("What hides the sea?", {"Fog", "Smoke", "Dust", "Rain"}),
        entry("What  hides the SEA?", {"fog", "Hail", "Snow", "Sleet"})},
       {at(headingLine(1))}},
      {"the same question with another right answer is no duplicate",
       Rule::DuplicateEntry,
       {entry("Which of these is a cloud?", {"Fog", "Smoke", "Dust", "Soot"}),
        entry("Which of these is a cloud?", {"Mist", "Ash", "Sand", "Salt"})},
       {}},
      // A title offered as wrong that is right elsewhere.
      {"a title right elsewhere",
       Rule::TitleElsewhere,
       {entry("Which story rings a bell?", {bell, "\"Glasswater\"", "\"Wick\"", "\"Tin\""}),
        entry("Which story floods the city?", {"\"The Grey Tide\"", bell, "\"Ash\"", "\"Oil\""})},
       {at(answerLine(1, 1))}},
      {"the same four answers in another order",
       Rule::SameOptions,
       {entry("What hides the sea?", {"Fog", "Smoke", "Dust", "Rain"}),
        entry("What falls from clouds?", {"Rain", "Fog", "Dust", "Smoke"})},
       {at(answerLine(1, 0))}},
      // The kinds of the answers.
      {"a number among names",
       Rule::AloneOfItsKind,
       {entry("How many lamps burn?", {"Twelve", "Sister Ashe", "Oswin Tarl", "Kit Marrable"})},
       {at(answerLine(0, 0))}},
      {"a phrase among single words",
       Rule::AloneOfItsKind,
       {entry("What is fog made of?", {"Tiny drops of water", "Smoke", "Dust", "Ash"})},
       {at(answerLine(0, 0))}},
      {"wrong answers of mixed kinds set nothing apart",
       Rule::AloneOfItsKind,
       {entry("How many lamps burn?", {"Twelve", "Sister Ashe", "Smoke", "Tiny drops"})},
       {}},
      // A word of the question that one wrong answer echoes.
      {"a word of the question in one wrong answer",
       Rule::QuestionEcho,
       {entry("Which bell rings the fog in?",
              {"The old tower", "The drowned bells", "A gull", "A ship's horn"})},
       {at(answerLine(0, 1))}},
      {"a word of the question in two answers tells nothing",
       Rule::QuestionEcho,
       {entry("Which bell rings the fog in?",
              {"The tower bell", "The drowned bells", "A gull", "A ship's horn"})},
       {}},
      // Names made up for wrong answers, close to another.
      {"an invented name one letter from a character's",
       Rule::NearName,
       {entry("Who winds Pellam each night?", {"Oswin", "Pellan", "Vessa", "Kit"})},
       {at(answerLine(0, 1))}},
      {"two letters are near for a long name",
       Rule::NearName,
       {entry("Who owns the Marrowby marshes?", {"Nobody", "Yarrowbe", "The Guild", "Kit"})},
       {at(answerLine(0, 1))}},
      {"two letters are far for a short one",
       Rule::NearName,
       {entry("Who lights Jorvin's lamp?", {"Nobody", "Jarvon", "The Guild", "Kit"})},
       {}},
      {"a name the bank uses outside wrong answers is not invented",
       Rule::NearName,
       {entry("Who winds Pellam each night?", {"Oswin", "Pellan", "Vessa", "Kit"}),
        entry("Whose is the clock Pellan?", {"Oswin's", "Kit's", "Vessa's", "Jory's"})},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(found(c.entries, c.rule), c.places);
  }
}

// Entries that each offer `word` in their right answer (or in a wrong one)
// and share nothing else.
std::vector<std::string> entriesWith(int count, const std::string& word, bool as_right) {
  std::vector<std::string> entries;
  for (int k = 0; k < count; ++k) {
    const std::string n = std::to_string(k);
    const std::string with = "Z" + n + " " + word;
    std::array<std::string, 4> answers = {"R" + n, "W" + n, "X" + n, "Y" + n};
    answers[as_right ? 0 : 1] = with;
    entries.push_back(entry("Question " + n + " asks this?", answers));
  }
  return entries;
}

TEST(PackRulesTest, AWordSeenOnOneSideOnlyIsFoundOnceAPlayerCanLearnIt) {
  // In the right answers of three entries, and in no wrong one.
  EXPECT_EQ(found(entriesWith(3, "lantern", true), Rule::RightOnly),
            Places{at(answerLine(0, 0), 7)});
  EXPECT_EQ(found(entriesWith(2, "lantern", true), Rule::RightOnly), Places{});
  // In the wrong answers of five, and in no right one.
  EXPECT_EQ(found(entriesWith(5, "guild", false), Rule::WrongOnly),
            Places{at(answerLine(0, 1), 7)});
  EXPECT_EQ(found(entriesWith(4, "guild", false), Rule::WrongOnly), Places{});
  // A character counts as a word does.
  EXPECT_EQ(found(entriesWith(3, "!", true), Rule::RightOnly), Places{at(answerLine(0, 0), 7)});
  // In a big bank it must be met in one entry in thirty: 5 of 300 is not.
  std::vector<std::string> big = entriesWith(5, "guild", false);
  for (int k = 0; k < 295; ++k) {
    const std::string n = std::to_string(k);
    big.push_back(entry("Filler " + n + " asks this?", {"Rf" + n, "Wf" + n, "Xf" + n, "Yf" + n}));
  }
  EXPECT_EQ(found(big, Rule::WrongOnly), Places{});
}

TEST(PackRulesTest, TheLongestOrShortestAnswerRightInHalfTheEntriesIsFound) {
  const std::string longest = entry("What hides the sea?", {"A thick fog", "Smoke", "Dust", "Ash"});
  const std::string other = entry("What falls?", {"Rains", "Snowflakes", "Hail", "Sleet"});
  const std::string shortest = entry("What hums?", {"Bee", "A kettle", "The wires", "Old men"});
  // A finding of the whole bank stands at its title.
  EXPECT_EQ(found({longest, other}, Rule::LongestAnswer), Places{at(1, 1)});
  EXPECT_EQ(found({longest, other, other}, Rule::LongestAnswer), Places{});
  EXPECT_EQ(found({shortest, other}, Rule::ShortestAnswer), Places{at(1, 1)});
  EXPECT_EQ(found({shortest, other, longest}, Rule::ShortestAnswer), Places{});
}

TEST(PackRulesTest, AToldAnswerIsFoundWhereItIsTold) {
  const std::vector<std::string> entries = {
      entry("Who leads the masked Dimmers?", {"Sister Ashe", "Mother Gannet", "Nell", "Ulla"}),
      entry("Why does Sister Ashe burn the archive?", {"Spite", "Grief", "Fear", "Orders"}),
  };
  // Column 13: "Sister" is the tenth character after "Q: ".
  EXPECT_EQ(found(entries, Rule::ToldElsewhere), Places{at(headingLine(1) + 1, 13)});
}

TEST(PackRulesTest, MadeUpNamesAreToldApartOnlyWithAGuide) {
  const std::vector<std::string> entries = {
      entry("Who played Oswin?", {"Tomas Vellacott", "Hester Vane", "Osgood Plimm", "Rollo"}),
      entry("Who played Kit?", {"Mabel Quist", "Hester Vane", "Caspar Nightly", "Fenwick"}),
  };
  const std::string guide = "Oswin was played by Tomas Vellacott, Kit by Mabel Quist.";
  // "Hester Vane" is made up twice: each finds the other.
  EXPECT_EQ(found(entries, Rule::ReusedName, guide),
            (Places{at(answerLine(0, 1)), at(answerLine(1, 1))}));
  EXPECT_EQ(found(entries, Rule::ReusedName), Places{});
}

// The rules run over entries whose texts are in error too (the parser
// keeps them, so that every finding shows at once): an empty first row
// under a second one is one such.
TEST(PackRulesTest, EntriesWithErrorsInTheirTextsAreReadSafely) {
  const std::string text = std::string(kHeader) + "H: WEATHER\nQ: \nQ: the second row\n" +
                           "A: Fog\nA: Smoke\nA: Dust\nA: Ash\n";
  const CheckedPack checked = checkPack(text);
  ASSERT_EQ(checked.findings.kept.size(), 1u);
  EXPECT_EQ(checked.findings.kept[0].rule, Rule::Syntax);
  EXPECT_EQ(checked.findings.kept[0].line, 7);
}

}  // namespace
}  // namespace zarn
