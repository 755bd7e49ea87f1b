#include "bank/import_csv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bank/import.h"
#include "console/cp437.h"

namespace zarn {
namespace {

using ::testing::HasSubstr;

std::string screen(std::string_view utf8) { return utf8ToCp437(utf8).value(); }

ImportResult importCsv(std::string_view text) {
  return importQuestions(text, ImportKind::Csv, "quiz.csv");
}

// The findings of one severity, as "line:column: message".
std::vector<std::string> found(const ImportResult& r, ImportSeverity severity) {
  std::vector<std::string> out;
  for (const ImportFinding& f : r.findings)
    if (f.severity == severity)
      out.push_back(std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + f.message);
  return out;
}

const char kHeader[] = "question,correct,wrong1,wrong2,wrong3,category\n";

TEST(CsvImportTest, ReadsQuotedSeparatorsQuotesAndLineBreaks) {
  const ImportResult r = importCsv(
      "question,correct,wrong1,wrong2,wrong3,category,explanation\n"
      "\"Which river flows\nthrough the capital?\",Seine,Loire,\"Rh\u00F4ne, upper\",Garonne,"
      "Geography,\n"
      "\"What is \"\"H2O\"\" better known as?\",Water,Salt,Sand,Air,Science,\"It is two parts "
      "hydrogen, one part oxygen.\"\n");
  ASSERT_TRUE(r.ok()) << testing::PrintToString(found(r, ImportSeverity::Warning));
  ASSERT_EQ(r.bank.size(), 2);
  const QuestionEntry& river = r.bank.entry(1);
  // The author's line break is kept where both sides fit.
  EXPECT_EQ(river.question_lines[0], "Which river flows");
  EXPECT_EQ(river.question_lines[1], "through the capital?");
  EXPECT_EQ(river.answers,
            (std::array<std::string, 4>{"Seine", "Loire", screen("Rh\u00F4ne, upper"), "Garonne"}));
  EXPECT_EQ(river.category_heading, "GEOGRAPHY");
  EXPECT_EQ(river.explanation_lines, (std::array<std::string, 2>{"", ""}));
  const QuestionEntry& water = r.bank.entry(2);
  EXPECT_EQ(water.question_lines[0], "What is \"H2O\" better known as?");
  EXPECT_EQ(water.explanation_lines[0], "It is two parts hydrogen, one part oxygen.");
  EXPECT_EQ(r.questions_read, 2);
}

// The same sheet saved three ways gives the same bank.
TEST(CsvImportTest, ByteOrderMarkAndLineEndsChangeNothing) {
  const std::string lf = std::string(kHeader) +
                         "How many legs has a spider?,Eight,Six,Ten,Four,Nature\n"
                         "\"Two\nrows\",Yes,No,Maybe,Never,Test\n";
  std::string crlf;
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string cr = lf;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  const ImportResult plain = importCsv(lf);
  ASSERT_TRUE(plain.ok());
  for (const std::string& variant : {"\xEF\xBB\xBF" + lf, crlf, "\xEF\xBB\xBF" + crlf, cr}) {
    const ImportResult r = importCsv(variant);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.bank.size(), 2);
    for (int n = 1; n <= 2; ++n) {
      EXPECT_EQ(r.bank.entry(n).question_lines, plain.bank.entry(n).question_lines);
      EXPECT_EQ(r.bank.entry(n).answers, plain.bank.entry(n).answers);
    }
  }
  // A finding's line counts CR LF as one break.
  const ImportResult bad = importCsv("\xEF\xBB\xBF" + crlf + "Snow \u2603?,a,b,c,d,e\r\n");
  EXPECT_THAT(found(bad, ImportSeverity::Warning),
              testing::Contains(HasSubstr("5:6: \"\u2603\" (U+2603) cannot be shown")));
}

TEST(CsvImportTest, ColumnsInAnyOrderAndCase) {
  const ImportResult r = importCsv(
      " Wrong3 ;CATEGORY;explanation;Correct ;question;wrong2;wrong1\n"
      "Four;Numbers;;Two;What is one plus one?;Three;One\n");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.bank.size(), 1);
  EXPECT_EQ(r.bank.entry(1).question_lines[0], "What is one plus one?");
  EXPECT_EQ(r.bank.entry(1).answers, (std::array<std::string, 4>{"Two", "One", "Three", "Four"}));
  EXPECT_EQ(r.bank.entry(1).category_heading, "NUMBERS");
  EXPECT_THAT(found(r, ImportSeverity::Note),
              testing::Contains("1:1: the columns are separated by semicolons"));
}

TEST(CsvImportTest, AMissingColumnIsAnErrorThatNamesIt) {
  const ImportResult r = importCsv("question,correct,wrong1,wrong2\nA?,b,c,d\n");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.bank.size(), 0);
  EXPECT_THAT(found(r, ImportSeverity::Error),
              testing::ElementsAre(HasSubstr("1:1: the header row has no column \"wrong3\"")));
  // Two columns of one name cannot both be read.
  const ImportResult twice = importCsv("question,correct,wrong1,wrong2,wrong3,Question\n");
  EXPECT_THAT(
      found(twice, ImportSeverity::Error),
      testing::ElementsAre("1:39: the column \"question\" is named twice (columns 1 and 6)"));
  EXPECT_FALSE(importCsv("").ok());
  EXPECT_FALSE(importCsv("\n\n,,\n").ok());
}

TEST(CsvImportTest, ARowWiderThanAnySheetIsRefused) {
  const std::string wide =
      std::string(kHeader) + "A?,b,c,d,e,f\nB?,b,c,d,e" + std::string(16384, ',') + "\n";
  EXPECT_THAT(found(importCsv(wide), ImportSeverity::Error),
              testing::ElementsAre("3:1: this row has more than 16384 fields, more columns than a "
                                   "sheet has"));
  // The most a sheet has is fine.
  const std::string widest = std::string(kHeader) + "B?,b,c,d,e" + std::string(16379, ',') + "\n";
  EXPECT_TRUE(importCsv(widest).ok());
}

TEST(CsvImportTest, AnUnknownColumnIsIgnoredAndReported) {
  const ImportResult r =
      importCsv("question,difficulty,correct,wrong1,wrong2,wrong3\nA?,hard,b,c,d,e\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.bank.entry(1).answers[0], "b");
  EXPECT_THAT(found(r, ImportSeverity::Warning),
              testing::ElementsAre(HasSubstr("1:10: the column \"difficulty\" is ignored")));
  // Text under no column at all is reported where it stands.
  const ImportResult extra = importCsv(std::string(kHeader) + "A?,b,c,d,e,f,stray\n");
  EXPECT_THAT(found(extra, ImportSeverity::Warning),
              testing::ElementsAre(HasSubstr("2:14: column 7 has no name in the header row")));
}

TEST(CsvImportTest, BlankRowsAreSkippedAndShortRowsReported) {
  const ImportResult r = importCsv(std::string(kHeader) +
                                   "\n,,,,,\n"
                                   "A?,b,c,d,e,f\n"
                                   "Short?,b,c,d\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.bank.size(), 1);
  EXPECT_EQ(r.questions_read, 2);
  EXPECT_THAT(found(r, ImportSeverity::Warning),
              testing::ElementsAre("5:1: there is no \"wrong3\": this question is left out"));
}

TEST(CsvImportTest, QuotingFaults) {
  const ImportResult open =
      importCsv(std::string(kHeader) + "A?,b,c,d,e,f\nB?,\"never closed,c,d\n");
  EXPECT_FALSE(open.ok());
  EXPECT_THAT(found(open, ImportSeverity::Error),
              testing::ElementsAre(HasSubstr("3:4: this quote opens")));

  const ImportResult stray = importCsv(std::string(kHeader) + "A?,\"b\" and more,c,d,e,f\n");
  ASSERT_TRUE(stray.ok());
  EXPECT_EQ(stray.bank.entry(1).answers[0], "b and more");
  EXPECT_THAT(found(stray, ImportSeverity::Warning),
              testing::ElementsAre(HasSubstr("2:7: text after a field's closing quote")));

  // A quote inside an unquoted field is text; blanks before a quote go.
  const ImportResult inner = importCsv(std::string(kHeader) + "Say 5\" long?,  \"b, c\",c,d,e,f\n");
  ASSERT_TRUE(inner.ok());
  EXPECT_EQ(inner.bank.entry(1).question_lines[0], "Say 5\" long?");
  EXPECT_EQ(inner.bank.entry(1).answers[0], "b, c");
}

TEST(CsvImportTest, EncodingsOtherThanUtf8) {
  // An older spreadsheet's save: Windows-1252, no mark.
  const ImportResult legacy = importCsv(std::string(kHeader) +
                                        "Caf\xE9 or \x93"
                                        "bar\x94?,Caf\xE9,b,c,d,e\n");
  ASSERT_TRUE(legacy.ok());
  EXPECT_EQ(legacy.bank.entry(1).question_lines[0], screen("Caf\u00E9 or \"bar\"?"));
  EXPECT_THAT(found(legacy, ImportSeverity::Note),
              testing::Contains("2:4: the file is not UTF-8: read as Windows-1252"));

  // A UTF-8 file with one bad byte keeps its UTF-8 and reports the byte.
  const ImportResult faulty =
      importCsv(std::string(kHeader) + "Caf\u00E9?,a,b,c,d,e\nBad \xE9?,a,b,c,d,e\n");
  EXPECT_EQ(faulty.bank.size(), 1);
  EXPECT_THAT(found(faulty, ImportSeverity::Warning),
              testing::ElementsAre(HasSubstr("3:5: the byte 0xE9 (not UTF-8) cannot be shown")));

  EXPECT_THAT(found(importCsv("\xFF\xFEq\0u\0"), ImportSeverity::Error),
              testing::ElementsAre(HasSubstr("UTF-16")));
}

// Where a character is reported: its own line and column, through doubled
// quotes and line breaks inside the field.
TEST(CsvImportTest, ACharacterWithoutPlainFormIsReportedWhereItStands) {
  const ImportResult r = importCsv(std::string(kHeader) +
                                   "Fine?,a,b,c,d,e\n"
                                   "\"He said \"\"hi\"\"\nto the \u2603?\",a,b,c,d,e\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.bank.size(), 1);
  EXPECT_THAT(found(r, ImportSeverity::Warning),
              testing::ElementsAre("4:8: \"\u2603\" (U+2603) cannot be shown and has no plain "
                                   "form: this question is left out"));
}

TEST(CsvImportTest, PlainFormsAreNotedOnceWithTheirCount) {
  const ImportResult r = importCsv(std::string(kHeader) +
                                   "It\u2019s one?,a,b,c,d,e\n"
                                   "It\u2019s two?,a\u2019s,b,c,d,e\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.bank.entry(2).answers[0], "a's");
  EXPECT_THAT(found(r, ImportSeverity::Note),
              testing::Contains("2:3: \"\u2019\" (U+2019) is written as ' (here and in 2 more "
                                "places)"));
}

}  // namespace
}  // namespace zarn
