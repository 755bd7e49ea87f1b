#include "bank/import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"

namespace zarn {
namespace {

using ::testing::HasSubstr;

const char kOneQuestion[] = "question,correct,wrong1,wrong2,wrong3\nA?,b,c,d,e\n";

TEST(ImportTest, TheKindIsToldFromTheContents) {
  EXPECT_EQ(importQuestions(kOneQuestion, ImportKind::Detect).kind, ImportKind::Csv);
  EXPECT_EQ(importQuestions("\xEF\xBB\xBF \r\n {\"results\":[]}", ImportKind::Detect).kind,
            ImportKind::OpenTriviaDb);
  EXPECT_EQ(importQuestions("[]", ImportKind::Detect).kind, ImportKind::OpenTriviaDb);
  // Given, the kind holds whatever the file looks like.
  EXPECT_EQ(importQuestions("{}", ImportKind::Csv).kind, ImportKind::Csv);
  EXPECT_EQ(parseImportKind("csv"), ImportKind::Csv);
  EXPECT_EQ(parseImportKind("opentdb"), ImportKind::OpenTriviaDb);
  EXPECT_EQ(parseImportKind("json"), std::nullopt);
}

TEST(ImportTest, TheHeaderIsMadeFromTheFileName) {
  struct Case {
    const char* name;
    const char* title;
    const char* id;
    const char* description;
  };
  const Case cases[] = {
      {"sheets/my_pub-quiz 2024.csv", "My pub quiz 2024", "my-pub-quiz-2024",
       "Imported from my_pub-quiz 2024.csv."},
      {"C:\\Quizzes\\Caf\u00E9 Night.CSV", "Caf\u00E9 Night", "cafe-night",
       "Imported from Caf\u00E9 Night.CSV."},
      {".hidden", ".hidden", "hidden", "Imported from .hidden."},
      {"", "Imported questions", "imported-questions", ""},
  };
  for (const Case& c : cases) {
    const ImportResult r = importQuestions(kOneQuestion, ImportKind::Csv, c.name);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bank.header.title, c.title);
    EXPECT_EQ(r.bank.header.id, c.id);
    EXPECT_EQ(r.bank.header.description, c.description);
    EXPECT_EQ(r.bank.header.author, "unknown");
    EXPECT_EQ(r.bank.header.licence, "unknown");
    EXPECT_EQ(r.bank.header.language, "");
  }
}

TEST(ImportTest, RefusesAFileOverSixteenMebibytes) {
  std::string big(kMostImportBytes + 1, ' ');
  big.replace(0, sizeof kOneQuestion - 1, kOneQuestion);
  const ImportResult r = importQuestions(big, ImportKind::Detect, "big.csv");
  EXPECT_FALSE(r.ok());
  ASSERT_EQ(r.findings.size(), 1u);
  EXPECT_EQ(r.findings[0].severity, ImportSeverity::Error);
  EXPECT_THAT(r.findings[0].message, HasSubstr("16777217 bytes; an import reads 16 MiB"));
  big.resize(kMostImportBytes);
  EXPECT_TRUE(importQuestions(big, ImportKind::Detect, "big.csv").ok());
}

TEST(ImportTest, APackHoldsAtMostTenThousandQuestions) {
  std::string csv = "question,correct,wrong1,wrong2,wrong3\n";
  for (int n = 1; n <= kMostEntries + 2; ++n)
    csv += "Question " + std::to_string(n) + "?,a,b,c,d\n";
  const ImportResult r = importQuestions(csv, ImportKind::Csv);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.bank.size(), kMostEntries);
  EXPECT_EQ(r.bank.entry(kMostEntries).question_lines[0], "Question 10000?");
  ASSERT_FALSE(r.findings.empty());
  const ImportFinding& last = r.findings.back();
  EXPECT_EQ(last.line, kMostEntries + 2);
  EXPECT_EQ(last.message, "2 more questions are left out: a pack holds 10000 at most");
}

// A file of many faults lists a thousand of them and counts the rest; a
// field's characters that cannot be shown are named up to three.
TEST(ImportTest, ManyFaultsAreCountedRatherThanListed) {
  std::string csv = "question,correct,wrong1,wrong2,wrong3\n";
  for (int n = 1; n <= 1200; ++n) csv += "Question " + std::to_string(n) + "?,a,b,c\n";
  const ImportResult many = importQuestions(csv, ImportKind::Csv);
  EXPECT_FALSE(many.ok());
  ASSERT_EQ(many.findings.size(), 1002u);
  EXPECT_EQ(many.findings.front().message, "no question of the file could be imported");
  EXPECT_EQ(many.findings[1000].line, 1001);
  EXPECT_EQ(many.findings.back().message, "200 more findings are not listed");

  const ImportResult snow = importQuestions(
      "question,correct,wrong1,wrong2,wrong3\nSnow?,\u2603\u2603\u2603\u2603\u2603,b,c,d\n",
      ImportKind::Csv);
  std::vector<std::string> warnings;
  for (const ImportFinding& f : snow.findings)
    if (f.severity == ImportSeverity::Warning)
      warnings.push_back(std::to_string(f.column) + ": " + f.message);
  EXPECT_THAT(warnings,
              testing::ElementsAre(HasSubstr("7: \"\u2603\" (U+2603)"), HasSubstr("8: \"\u2603\""),
                                   HasSubstr("9: \"\u2603\""),
                                   "10: \"correct\" has 2 more characters that cannot be shown: "
                                   "this question is left out"));
}

TEST(ImportTest, WhatDoesNotFitIsLeftOutNeverCut) {
  const std::string long_answer(71, 'x');
  const std::string long_question = std::string(78, 'q') + " tail?";  // a word too long
  std::string long_explanation;
  while (long_explanation.size() < 160) long_explanation += "More words. ";
  const std::string csv = "question,correct,wrong1,wrong2,wrong3,explanation\n" + long_question +
                          ",a,b,c,d,\nFits?," + long_answer + ",b,c,d,\nFits too?,a,b,c,d," +
                          long_explanation + "\nSame?,Paris,b,paris,d,\nKept?,a,b,c,d,\n";
  const ImportResult r = importQuestions(csv, ImportKind::Csv);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.bank.size(), 1);
  EXPECT_EQ(r.bank.entry(1).question_lines[0], "Kept?");
  std::vector<std::string> warnings;
  for (const ImportFinding& f : r.findings)
    if (f.severity == ImportSeverity::Warning)
      warnings.push_back(std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
                         f.message);
  EXPECT_THAT(warnings,
              testing::ElementsAre(
                  "2:1: the question has 84 characters, and no blank between its words splits "
                  "it into two rows of 77 at most: this question is left out",
                  "3:7: \"correct\" has 71 characters; an answer shows 70 at most: this question "
                  "is left out",
                  "4:19: the explanation has 167 characters; its two rows hold 154 at most: this "
                  "question is left out",
                  "5:15: \"wrong2\" is the same answer as \"correct\": this question is left out"));
}

// Whatever a file holds, every entry imported fits its place on the board
// and holds only bytes the screen shows.
TEST(ImportTest, EveryImportedTextFitsAndShows) {
  const std::string csv =
      "category,question,correct,wrong1,wrong2,wrong3,explanation\n"
      "\"A very long category name that will never fit one heading\",\"\u201CTabs\tand\u00A0"
      "spaces\u201D \u2026 everywhere, in a question that needs the second of its two rows to "
      "be shown whole\",\u2018a\u2019,b\u2013c,d\u2014e,f\u2026g,\"An explanation, long enough "
      "that it too must take its second row, with \u00E9 and \u00F1 and \u00FC in it.\"\n";
  const ImportResult r = importQuestions(csv, ImportKind::Csv);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.bank.size(), 1);
  const QuestionEntry& e = r.bank.entry(1);
  EXPECT_FALSE(e.question_lines[1].empty());
  EXPECT_FALSE(e.explanation_lines[1].empty());
  EXPECT_LE(e.category_heading.size(), kHeadingWidth);
  for (const std::string& s : e.question_lines) EXPECT_LE(s.size(), kQuestionWidth);
  for (const std::string& s : e.answers) EXPECT_LE(s.size(), kAnswerWidth);
  for (const std::string& s : e.explanation_lines) EXPECT_LE(s.size(), kExplanationWidth);
  for (const std::string* s : {&e.category_heading, &e.question_lines[0], &e.question_lines[1],
                               &e.answers[0], &e.answers[1], &e.answers[2], &e.answers[3],
                               &e.explanation_lines[0], &e.explanation_lines[1]}) {
    for (const char c : *s) {
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(b >= 32 && b != 127 && b != 255) << *s;
    }
    EXPECT_FALSE(s->starts_with(' ') || s->ends_with(' ')) << *s;
  }
}

TEST(ImportTest, FindingsAreWrittenAsCompilersWriteThem) {
  struct Case {
    ImportFinding finding;
    const char* line;
  };
  const Case cases[] = {
      {{ImportSeverity::Warning, 12, 3, 0, "left out"}, "quiz.csv:12:3: warning: left out"},
      {{ImportSeverity::Note, 0, 0, 4, "changed"}, "quiz.csv: entry 4: note: changed"},
      {{ImportSeverity::Error, 0, 0, 0, "unreadable"}, "quiz.csv: error: unreadable"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatFinding("quiz.csv", c.finding), c.line);
}

}  // namespace
}  // namespace zarn
