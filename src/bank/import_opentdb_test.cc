#include "bank/import_opentdb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/import.h"
#include "console/cp437.h"

namespace zarn {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string screen(std::string_view utf8) { return utf8ToCp437(utf8).value(); }

ImportResult importJson(std::string_view text) {
  return importQuestions(text, ImportKind::OpenTriviaDb, "trivia.json");
}

// The findings of one severity, as "entry N: message" ("line:column: " for
// the few with a line, nothing for the whole file).
std::vector<std::string> found(const ImportResult& r, ImportSeverity severity) {
  std::vector<std::string> out;
  for (const ImportFinding& f : r.findings) {
    if (f.severity != severity) continue;
    std::string place = f.line > 0 ? std::to_string(f.line) + ":" + std::to_string(f.column) + ": "
                        : f.entry > 0 ? "entry " + std::to_string(f.entry) + ": "
                                      : "";
    out.push_back(place + f.message);
  }
  return out;
}

// One response in each of the API's encodings, written as it returns them:
// two multiple-choice questions around a true/false one.
const char kHtmlResponse[] = R"({"response_code":0,"results":[
{"type":"multiple","difficulty":"easy","category":"Science &amp; Nature","question":"Which planet is known as the &quot;Red Planet&quot;?","correct_answer":"Mars","incorrect_answers":["Venus","Jupiter","Mercury"]},
{"type":"boolean","difficulty":"easy","category":"General Knowledge","question":"A hexagon has six sides.","correct_answer":"True","incorrect_answers":["False"]},
{"type":"multiple","difficulty":"hard","category":"Language","question":"Which word, in French, names a coffee house and the drink it serves? It&#039;s written with an accent&hellip;","correct_answer":"Caf&eacute;","incorrect_answers":["Bistro","Brasserie","Bar"]}]})";

const char kUrlResponse[] =
    R"({"response_code":0,"results":[{"type":"multiple","difficulty":"easy","category":"Science%20%26%20Nature","question":"Which%20planet%20is%20known%20as%20the%20%22Red%20Planet%22%3F","correct_answer":"Mars","incorrect_answers":["Venus","Jupiter","Mercury"]},{"type":"boolean","difficulty":"easy","category":"General%20Knowledge","question":"A%20hexagon%20has%20six%20sides.","correct_answer":"True","incorrect_answers":["False"]},{"type":"multiple","difficulty":"hard","category":"Language","question":"Which%20word%2C%20in%20French%2C%20names%20a%20coffee%20house%20and%20the%20drink%20it%20serves%3F%20It%27s%20written%20with%20an%20accent%E2%80%A6","correct_answer":"Caf%C3%A9","incorrect_answers":["Bistro","Brasserie","Bar"]}]})";

const char kBase64Response[] =
    R"({"response_code":0,"results":[{"type":"bXVsdGlwbGU=","difficulty":"ZWFzeQ==","category":"U2NpZW5jZSAmIE5hdHVyZQ==","question":"V2hpY2ggcGxhbmV0IGlzIGtub3duIGFzIHRoZSAiUmVkIFBsYW5ldCI/","correct_answer":"TWFycw==","incorrect_answers":["VmVudXM=","SnVwaXRlcg==","TWVyY3VyeQ=="]},{"type":"Ym9vbGVhbg==","difficulty":"ZWFzeQ==","category":"R2VuZXJhbCBLbm93bGVkZ2U=","question":"QSBoZXhhZ29uIGhhcyBzaXggc2lkZXMu","correct_answer":"VHJ1ZQ==","incorrect_answers":["RmFsc2U="]},{"type":"bXVsdGlwbGU=","difficulty":"aGFyZA==","category":"TGFuZ3VhZ2U=","question":"V2hpY2ggd29yZCwgaW4gRnJlbmNoLCBuYW1lcyBhIGNvZmZlZSBob3VzZSBhbmQgdGhlIGRyaW5rIGl0IHNlcnZlcz8gSXQncyB3cml0dGVuIHdpdGggYW4gYWNjZW504oCm","correct_answer":"Q2Fmw6k=","incorrect_answers":["QmlzdHJv","QnJhc3Nlcmll","QmFy"]}]})";

TEST(OpenTdbImportTest, EachEncodingGivesTheSameBank) {
  // Saved by an editor, a response may gain a byte-order mark.
  const std::string marked = "\xEF\xBB\xBF" + std::string(kHtmlResponse);
  for (const std::string& response : {std::string(kHtmlResponse), marked, std::string(kUrlResponse),
                                      std::string(kBase64Response)}) {
    const ImportResult r = importQuestions(response, ImportKind::Detect, "trivia.json");
    SCOPED_TRACE(response.substr(0, 120));
    EXPECT_EQ(r.kind, ImportKind::OpenTriviaDb);
    ASSERT_TRUE(r.ok()) << testing::PrintToString(found(r, ImportSeverity::Warning));
    ASSERT_EQ(r.bank.size(), 2);
    const QuestionEntry& planet = r.bank.entry(1);
    EXPECT_EQ(planet.category_heading, "SCIENCE & NATURE");
    EXPECT_EQ(planet.question_lines,
              (std::array<std::string, 2>{"Which planet is known as the \"Red Planet\"?", ""}));
    EXPECT_EQ(planet.answers, (std::array<std::string, 4>{"Mars", "Venus", "Jupiter", "Mercury"}));
    const QuestionEntry& cafe = r.bank.entry(2);
    EXPECT_EQ(cafe.category_heading, "LANGUAGE");
    EXPECT_EQ(cafe.question_lines,
              (std::array<std::string, 2>{
                  "Which word, in French, names a coffee house and the drink it serves?",
                  "It's written with an accent..."}));
    EXPECT_EQ(cafe.answers[0], screen("Caf\u00E9"));
    // The true/false question is counted, and said to be left out.
    EXPECT_EQ(r.questions_read, 3);
    EXPECT_EQ(r.true_false_left_out, 1);
    EXPECT_THAT(found(r, ImportSeverity::Warning),
                ElementsAre("1 true/false question is left out: the board asks four answers"));
    EXPECT_THAT(found(r, ImportSeverity::Note),
                testing::Contains("entry 3: \"\u2026\" (U+2026) is written as ..."));
    EXPECT_EQ(r.bank.header.licence, "CC BY-SA 4.0");
    EXPECT_EQ(r.bank.header.language, "en");
  }
}

TEST(OpenTdbImportTest, HtmlReferences) {
  const ImportResult r = importJson(R"({"response_code":0,"results":[{"type":"multiple",
    "category":"Words","question":"&#039;Na&iuml;ve&#x27; &amp; &ldquo;soft&shy;ly&rdquo; &bogus; AT & T; 5&lt;6?",
    "correct_answer":"&Uuml;ber","incorrect_answers":["&#0;","&#x110000;","&#65;"]}]})");
  ASSERT_TRUE(r.ok()) << testing::PrintToString(found(r, ImportSeverity::Warning));
  EXPECT_EQ(r.bank.entry(1).question_lines[0],
            screen("'Na\u00EFve' & \"softly\" &bogus; AT & T; 5<6?"));
  // References that name no character are kept as written.
  EXPECT_EQ(r.bank.entry(1).answers,
            (std::array<std::string, 4>{screen("\u00DCber"), "&#0;", "&#x110000;", "A"}));
  EXPECT_THAT(found(r, ImportSeverity::Note),
              testing::IsSupersetOf({"entry 1: the reference &bogus; names no character: kept "
                                     "as written",
                                     "entry 1: the reference &#0; names no character: kept as "
                                     "written"}));
}

TEST(OpenTdbImportTest, QuestionsThatCannotBeReadAreLeftOutWithTheirEntry) {
  const ImportResult r = importJson(R"({"response_code":0,"results":[
    {"type":"multiple","question":"Fine?","correct_answer":"a","incorrect_answers":["b","c","d"]},
    {"type":"multiple","question":5,"correct_answer":"a","incorrect_answers":["b","c","d"]},
    {"type":"multiple","question":"Two?","correct_answer":"a","incorrect_answers":["b","c"]},
    "not an object",
    {"type":"ranking","question":"Order?","correct_answer":"a","incorrect_answers":["b","c","d"]},
    {"type":"multiple","question":"Snow \u2603 here?","correct_answer":"a","incorrect_answers":["b","c","d"]},
    {"type":"multiple","question":"Fine?","correct_answer":"a","incorrect_answers":["b","c","d"]},
    {"type":"multiple","question":"List?","correct_answer":"a","incorrect_answers":["b",["c"],"d"]}]})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.bank.size(), 1);
  EXPECT_EQ(r.questions_read, 8);
  EXPECT_THAT(
      found(r, ImportSeverity::Warning),
      ElementsAre(
          "entry 2: this question is left out: its \"question\" is not a text",
          "entry 3: this question is left out: it has 2 incorrect answers, and a question takes "
          "three",
          "entry 4: this question is left out: it is not an object",
          "entry 5: this question is left out: its type is \"ranking\", not \"multiple\"",
          "entry 6: \"\u2603\" (U+2603) cannot be shown and has no plain form (character 6 of "
          "\"question\"): this question is left out",
          "entry 7: the same question as at entry 1: this question is left out",
          "entry 8: this question is left out: its \"incorrect_answers\" holds something that "
          "is not a text"));
}

TEST(OpenTdbImportTest, ResponsesThatAreNotUsable) {
  struct Case {
    std::string json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"response_code":1,"results":[]})",
       "the response's code is 1, no results: the database has too few questions for the "
       "request"},
      {R"({"response_code":5,"results":[]})", "the response's code is 5, rate limit: too many"},
      {R"({"response_code":0})", "the response has no \"results\" list"},
      {R"({"response_code":0,"results":{}})", "the response's \"results\" is not a list"},
      {R"(["a"])", "the file is not a response"},
      {R"({"response_code":0,"results":[)", "the file is not valid JSON"},
      {R"({"response_code":0,"results":[{"type":"boolean","question":"Yes?","correct_answer":"True","incorrect_answers":["False"]}]})",
       "no question of the file could be imported"},
      {"{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "the JSON nests deeper than 16 levels"},
  };
  for (const Case& c : cases) {
    const ImportResult r = importJson(c.json);
    EXPECT_FALSE(r.ok()) << c.json.substr(0, 80);
    EXPECT_EQ(r.bank.size(), 0);
    EXPECT_THAT(found(r, ImportSeverity::Error), ElementsAre(HasSubstr(c.error)))
        << c.json.substr(0, 80);
  }
}

TEST(OpenTdbImportTest, ASyntaxErrorHasItsLineAndColumn) {
  const ImportResult r = importJson("{\"response_code\":0,\n \"results\":[tru]}");
  EXPECT_THAT(found(r, ImportSeverity::Error),
              ElementsAre(HasSubstr("2:16: the file is not valid JSON: syntax error while "
                                    "parsing value - invalid literal")));
}

TEST(OpenTdbImportTest, ANonZeroCodeWithQuestionsStillImportsThem) {
  const ImportResult r = importJson(
      R"({"response_code":4,"results":[{"type":"multiple","question":"Q?","correct_answer":"a","incorrect_answers":["b","c","d"]}]})");
  EXPECT_TRUE(r.ok());
  EXPECT_THAT(found(r, ImportSeverity::Warning),
              ElementsAre(HasSubstr("the response's code is 4, token empty")));
}

}  // namespace
}  // namespace zarn
