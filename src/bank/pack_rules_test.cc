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
      // Answers that are, or are not, right answers of other entries.
      {"a title right elsewhere, where the right one answers nothing else",
       Rule::ClosedSet,
       {entry("Which story rings a bell?", {bell, "\"Glasswater\"", "\"Wick\"", "\"Tin\""}),
        entry("Which story floods the city?", {"\"The Grey Tide\"", bell, "\"Ash\"", "\"Oil\""})},
       {at(answerLine(1, 1))}},
      {"a number right elsewhere, written in figures",
       Rule::ClosedSet,
       {entry("How many windows has the lantern?", {"Twelve", "Seven", "Fifteen", "Nine"}),
        entry("How many years had he been gone?", {"Ten", "12", "Three", "Four"})},
       {at(answerLine(1, 1))}},
      {"the right answer alone in having been right before",
       Rule::ClosedSet,
       {entry("Which story rings a bell?", {bell, "\"Glasswater\"", "\"Wick\"", "\"Tin\""}),
        entry("Which story floods the city?", {bell, "\"The Grey Tide\"", "\"Ash\"", "\"Oil\""})},
       {at(answerLine(0, 0)), at(answerLine(1, 0))}},
      {"no answer right elsewhere tells nothing",
       Rule::ClosedSet,
       {entry("Which story rings a bell?", {bell, "\"Glasswater\"", "\"Wick\"", "\"Tin\""}),
        entry("Which story floods the city?",
              {"\"The Grey Tide\"", "\"Ash\"", "\"Oil\"", "\"Salt\""})},
       {}},
      {"the same four answers in another order",
       Rule::SameOptions,
       {entry("What hides the sea?", {"Fog", "Smoke", "Dust", "Rain"}),
        entry("What falls from clouds?", {"Rain", "Fog", "Dust", "Smoke"})},
       {at(answerLine(1, 0))}},
      {"three of the same answers",
       Rule::SameOptions,
       {entry("What hides the sea?", {"Fog", "Smoke", "Dust", "Rain"}),
        entry("What falls from clouds?", {"Hail", "rain", "Fog", "Smoke"})},
       {at(answerLine(1, 0))}},
      {"two of the same answers are fair",
       Rule::SameOptions,
       {entry("What hides the sea?", {"Fog", "Smoke", "Dust", "Rain"}),
        entry("What falls from clouds?", {"Hail", "Rain", "Fog", "Sleet"})},
       {}},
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
      {"a stop word ending in s is no plural",
       Rule::QuestionEcho,
       {entry("What does the keeper of the light see?", {"A gull", "A doe", "A boat", "A whale"})},
       {}},
      // Echoes by meaning, and a short word opening a long one.
      {"a word of the question that only the right answer means",
       Rule::PointsAtAnswer,
       {entry("Where do the voices of the drowned gather?",
              {"\"Harbour of Whispers\"", "\"Glasswater\"", "\"Wick and Wire\"", "\"Tin\""}),
        entry("Who is the smuggler of the story?",
              {"\"The Heron and the Hook\"", "\"Glasswater\"", "\"Ash\"", "\"Oil\""}),
        entry("Who leaves the fog behind?", {"The Fogwright", "Oswin", "Vessa", "Kit"})},
       {at(headingLine(0) + 1, 17), at(headingLine(1) + 1, 15), at(headingLine(2) + 1, 19)}},
      {"a meaning that two answers share points at neither",
       Rule::PointsAtAnswer,
       {entry("Where do the voices of the drowned gather?",
              {"\"Harbour of Whispers\"", "\"The Echo Well\"", "\"Wick\"", "\"Tin\""}),
        // "sea" opens "season", but is too short a part of it to call it up.
        entry("What comes back every season?", {"The sea", "Salt", "Shell", "Sand"})},
       {}},
      // Names made up for wrong answers, close to another.
      {"an invented name one letter from a character's",
       Rule::NearName,
       {entry("Who winds Pellam each night?", {"Oswin", "Pellan", "Vessa", "Kit"})},
       {at(answerLine(0, 1))}},
      {"an invented name opening like a character's",
       Rule::NearName,
       {entry("Who winds Pellam each night?", {"Oswin", "Vessa", "Ivor Pellingham", "Kit"})},
       {at(answerLine(0, 2), 9)}},
      {"a number word is no name",
       Rule::NearName,
       {entry("How many were there at Seveny Quay?", {"Nine", "Seven", "Four", "Two"})},
       {}},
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
      // Names a player learns to pass over.
      {"a character offered twice and never right",
       Rule::NeverRight,
       {entry("Who keeps the lighthouse?", {"Nell", "Mother Gannet", "Kit", "Tam"}),
        entry("Who rows the ferry?", {"Jory", "Oswin", "Mother Gannet", "Bram"})},
       {at(answerLine(0, 1), 11)}},
      {"a character right once is no give-away",
       Rule::NeverRight,
       {entry("Who keeps the lighthouse?", {"Nell", "Mother Gannet", "Kit", "Tam"}),
        entry("Who rows the ferry?", {"Jory", "Oswin", "Mother Gannet", "Bram"}),
        entry("Who greets travellers?", {"Mother Gannet", "Ulla", "Ruhl", "Vantry"})},
       {}},
      {"invented names of three entries opening alike",
       Rule::NameOpening,
       {entry("Who played Corvin?", {"Aldric Penhallow", "Orrin Vail", "Hugo Pim", "Ada Lark"}),
        entry("Who played Kit?", {"Lenny Orcutt", "Ida Brent", "Orrel Dunch", "Tom Yarl"}),
        entry("Who played Ulla?", {"Greta Solvang", "Hester Orrow", "Fay Quint", "Ned Gage"})},
       {at(answerLine(0, 1))}},
      {"an opening that a right name shares too",
       Rule::NameOpening,
       {entry("Who played Corvin?", {"Aldric Orran", "Orrin Vail", "Hugo Pim", "Ada Lark"}),
        entry("Who played Kit?", {"Lenny Orcutt", "Ida Brent", "Orrel Dunch", "Tom Yarl"}),
        entry("Who played Ulla?", {"Greta Solvang", "Hester Orrow", "Fay Quint", "Ned Gage"})},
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
  // Titles are a kind apart: a word right among the plain answers is still
  // learned there when a wrong title holds it.
  std::vector<std::string> mixed = entriesWith(3, "lantern", true);
  mixed.push_back(
      entry("Which story?", {"\"Salt\"", "\"The Lantern Fair\"", "\"Ash\"", "\"Oil\""}));
  EXPECT_EQ(found(mixed, Rule::RightOnly), Places{at(answerLine(0, 0), 7)});
}

TEST(PackRulesTest, AnswersThatAllAnswerOtherEntriesRuleNothingOut) {
  // Four titles, each the right answer of two entries, and every entry
  // offering all four: that a title was right elsewhere says nothing.
  const std::array<std::string, 4> titles = {"\"The Grey Tide\"", "\"Glasswater\"",
                                             "\"Wick and Wire\"", "\"Pellam Alone\""};
  std::vector<std::string> entries;
  for (int k = 0; k < 8; ++k) {
    std::array<std::string, 4> answers;
    for (int a = 0; a < 4; ++a)
      answers[static_cast<size_t>(a)] = titles[static_cast<size_t>((k + a) % 4)];
    entries.push_back(entry("Which story has event " + std::to_string(k) + "?", answers));
  }
  EXPECT_EQ(found(entries, Rule::ClosedSet), Places{});
  // Without the last entry, "Pellam Alone" is right once: where it is, the
  // three others were right elsewhere and it was not.
  entries.pop_back();
  EXPECT_EQ(found(entries, Rule::ClosedSet),
            (Places{at(answerLine(3, 1)), at(answerLine(3, 2)), at(answerLine(3, 3))}));
}

// Whether the right answer of amounts sits at an end as often as chance
// has it: each case is six entries (or fewer) with these answers, the
// right one first.
TEST(PackRulesTest, AmountsWhoseRightOneIsRarelyOrMostlyAtAnEndAreFound) {
  using Answers = std::array<std::string, 4>;
  const Answers middle = {"Seven", "Six", "Nine", "Twelve"};
  const Answers high = {"Twenty-four", "Eight", "Seventeen", "Twenty"};
  const Answers low = {"70 minutes", "90 minutes", "100 minutes", "2 hours"};
  // In the middle only once its units are read: 1.4 metres is over 90 cm.
  const Answers lengths = {"1.4 metres", "60 centimetres", "2.1 metres", "90 centimetres"};
  const Answers durations = {"Three weeks", "Ten days", "Two months", "One night"};
  const Answers mixed = {"Seven", "Six lamps", "Nine", "Twelve"};
  const struct {
    const char* what;
    std::vector<Answers> sets;
    Places places;
  } cases[] = {
      {"never at an end", {6, middle}, {at(1, 1)}},
      {"at an end half the time", {middle, high, middle, low, middle, high}, {}},
      {"always at an end", {high, low, high, low, high, low}, {at(1, 1)}},
      {"in the middle by their units",
       {lengths, lengths, lengths, durations, durations, middle},
       {at(1, 1)}},
      {"too few to learn from", {5, middle}, {}},
      {"answers of two kinds are no amounts", {middle, middle, middle, middle, middle, mixed}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> entries;
    for (size_t k = 0; k < c.sets.size(); ++k)
      entries.push_back(entry("How many, case " + std::to_string(k) + "?", c.sets[k]));
    EXPECT_EQ(found(entries, Rule::NumberMiddle), c.places);
  }
}

TEST(PackRulesTest, AnotherEntryThatTiesAQuestionToItsAnswerIsFound) {
  // Lines 6 to 11 hold the first entry, 13 to 19 the second, its
  // explanation on line 19; eight entries about other things follow, so that
  // the right answer's words are rare in the pack.
  const std::string voice =
      "H: THE STORIES\nQ: In which story is a voice heard, just once?\n"
      "A: \"The Quorix Unbound\"\nA: \"Glasswater\"\nA: \"Wick and Wire\"\nA: \"Pellam Alone\"\n\n";
  const auto cast = [](const std::string& explanation) {
    return "H: THE CAST\nQ: Who played Corvin?\nA: Aldric Penhallow\nA: Osric Dunne\n"
           "A: Hector Vale\nA: Piers Moll\nE: " +
           explanation + "\n\n";
  };
  const auto pack = [&](const std::string& explanation) {
    std::vector<std::string> entries = {voice, cast(explanation)};
    for (int k = 0; k < 8; ++k) {
      const std::string n = std::to_string(k);
      entries.push_back(
          entry("Filler " + n + " asks this?", {"Rf" + n, "Wf" + n, "Xf" + n, "Yf" + n}));
    }
    return entries;
  };
  // "He also gave the " is 17 characters.
  EXPECT_EQ(found(pack("He also gave the Quorix its voice, uncredited."), Rule::TiesElsewhere),
            Places{at(19, 21)});
  EXPECT_EQ(found(pack("He also gave the lantern its voice, uncredited."), Rule::TiesElsewhere),
            Places{});
  // The same word with another ending ties as well: "filmed" and "film".
  std::vector<std::string> filmed = pack("He also gave the Quorix its voice, uncredited.");
  filmed[0] = std::string(voice).replace(voice.find("a voice heard"), 13, "a voice filmed");
  filmed[1] = cast("He had film of the Quorix, uncredited.");
  EXPECT_EQ(found(filmed, Rule::TiesElsewhere), Places{at(19, 23)});  // "He had film of the "
  // A word of the question that many entries show links none of them.
  std::vector<std::string> common = pack("He also gave the Quorix its voice, uncredited.");
  for (int k = 0; k < 3; ++k)
    common.push_back(entry("Whose voice is heard in part " + std::to_string(k) + "?",
                           {"Tam" + std::to_string(k), "Ida", "Bram", "Wenna"}));
  EXPECT_EQ(found(common, Rule::TiesElsewhere), Places{});
  // Nor does a word of the answer that one entry in five shows.
  std::vector<std::string> everywhere = pack("He also gave the Quorix its voice, uncredited.");
  everywhere.resize(5);
  EXPECT_EQ(found(everywhere, Rule::TiesElsewhere), Places{});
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
