#include "shell/opened_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bank/pack_text.h"

namespace zarn {
namespace {

constexpr char kHarbour[] = R"(title: Harbour Lights
author: Test Author
licence: MIT
id: harbour-lights

H: THE HARBOUR
Q: What colour is the lamp on the left of a harbour mouth?
A: Red
A: Green
A: White
A: Blue

H: SHIPS
Q: What does a ship drop to keep it in one place?
A: An anchor
A: A flag
A: A rudder
A: A mast

H: TIDES
Q: What pulls the tides up and down the shore?
A: The moon
A: The wind
A: The rivers
A: The fish
)";

constexpr char kCsv[] =
    "question,correct,wrong1,wrong2,wrong3\n"
    "What colour is the lamp on the left of a harbour mouth?,Red,Green,White,Blue\n"
    "\"What does a ship drop to keep it\nin one place?\",An anchor,A flag,A rudder,A mast\n"
    "What pulls the tides up and down the shore?,The moon,The wind,The rivers,The fish\n";

constexpr char kOpenTdb[] =
    R"({"response_code":0,"results":[)"
    R"({"type":"multiple","difficulty":"easy","category":"Science: Nature",)"
    R"("question":"What pulls the tides &quot;up&quot; the shore?","correct_answer":"The moon",)"
    R"("incorrect_answers":["The wind","The rivers","The fish"]},)"
    R"({"type":"boolean","difficulty":"easy","category":"Science: Nature",)"
    R"("question":"Fog is a cloud.","correct_answer":"True","incorrect_answers":["False"]},)"
    R"({"type":"multiple","difficulty":"easy","category":"Science: Nature",)"
    R"("question":"What does a ship drop to stay put?","correct_answer":"An anchor",)"
    R"("incorrect_answers":["A flag","A rudder","A mast"]}]})";

bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

TEST(OpenedPackTest, TheKindIsToldByTheNamesEnding) {
  const struct {
    const char* name;
    OpenedKind kind;
  } cases[] = {
      {"harbour.txt", OpenedKind::Pack},
      {"harbour", OpenedKind::Pack},
      {"quiz.csv", OpenedKind::Csv},
      {"QUIZ.CSV", OpenedKind::Csv},
      {"trivia.json", OpenedKind::OpenTriviaDb},
      {"trivia.Json", OpenedKind::OpenTriviaDb},
      {"quiz.csv.txt", OpenedKind::Pack},
      {"csv", OpenedKind::Pack},
  };
  for (const auto& c : cases) EXPECT_EQ(openedKindOf(c.name), c.kind) << c.name;
}

TEST(OpenedPackTest, APackIsPlayedWhenItsCheckFindsNoError) {
  const OpenedPack opened = openPack(kHarbour, "harbour.txt");
  EXPECT_TRUE(opened.playable());
  EXPECT_EQ(opened.kind, OpenedKind::Pack);
  EXPECT_EQ(opened.checked.bank.header.id, "harbour-lights");
  EXPECT_EQ(opened.checked.bank.size(), 3);
  EXPECT_TRUE(opened.imported_text.empty());
  EXPECT_EQ(opened.findings, std::vector<std::string>{});
  EXPECT_EQ(opened.summary, "\"Harbour Lights\", 3 questions, from harbour.txt.");
}

// What stops a pack, each named as the file with its place, and what a pack
// with warnings only still plays.
TEST(OpenedPackTest, FindingsNameTheFileAndThePlace) {
  std::string wide = kHarbour;
  wide.replace(wide.find("A: White"), 8, "A: " + std::string(71, 'w'));
  std::string two = wide;
  two.replace(two.find("id: harbour-lights"), 18, "id: Harbour Lights");
  std::string latin1 = kHarbour;
  latin1.replace(latin1.find("A: Blue"), 7, "A: Bleu \xE9");
  std::string spaced = kHarbour;
  spaced.replace(spaced.find("A: The fish"), 11, "A: The  fish");
  const struct {
    const char* name;
    std::string text;
    int errors;
    int warnings;
    std::string first_finding;
    std::string summary;
  } cases[] = {
      {"wide.txt", wide, 1, 0, "wide.txt:10:74: error: the answer is 71 characters wide",
       "wide.txt cannot be played: 1 error."},
      {"two.txt", two, 2, 0, "two.txt:4:", "two.txt cannot be played: 2 errors."},
      {"latin1.txt", latin1, 1, 0, "latin1.txt:11:9: error: the text is not UTF-8 here",
       "latin1.txt cannot be played: 1 error."},
      {"empty.txt", "", -1, -1, "empty.txt:", "empty.txt cannot be played: "},
      {"spaced.txt", spaced, 0, 1, "spaced.txt:25:7: warning: ",
       "\"Harbour Lights\", 3 questions, from spaced.txt; 1 warning of the check, which do not "
       "stop it."},
      // A name a terminal would obey is shown as its code points.
      {"\x1b[2J.txt", wide, 1, 0,
       "<U+001B>[2J.txt:10:74: error: ", "<U+001B>[2J.txt cannot be played: 1 error."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenedPack opened = openPack(c.text, c.name);
    if (c.errors >= 0) {
      EXPECT_EQ(opened.errors, c.errors);
      EXPECT_EQ(opened.warnings, c.warnings);
    } else {
      EXPECT_GT(opened.errors, 0);
    }
    EXPECT_EQ(opened.playable(), c.errors == 0);
    ASSERT_FALSE(opened.findings.empty());
    EXPECT_TRUE(startsWith(opened.findings[0], c.first_finding)) << opened.findings[0];
    EXPECT_TRUE(startsWith(opened.summary, c.summary)) << opened.summary;
    EXPECT_EQ(opened.findings.size(), static_cast<size_t>(opened.errors + opened.warnings));
  }
}

// An import makes the pack that `zarnovelle-pack import` would, and the
// check's places are in that pack, so they carry its name.
TEST(OpenedPackTest, AnImportIsMadeAPackAndCheckedAsOne) {
  const struct {
    const char* name;
    const char* bytes;
    OpenedKind kind;
    int entries;
    const char* pack_name;
    const char* licence;
  } cases[] = {
      {"Harbour Quiz.csv", kCsv, OpenedKind::Csv, 3, "Harbour Quiz.txt", "unknown"},
      {"trivia.json", kOpenTdb, OpenedKind::OpenTriviaDb, 2, "trivia.txt", "CC BY-SA 4.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenedPack opened = openPack(c.bytes, c.name);
    EXPECT_EQ(opened.kind, c.kind);
    EXPECT_TRUE(opened.playable()) << (opened.findings.empty() ? "" : opened.findings.back());
    EXPECT_EQ(opened.errors, 0);
    EXPECT_EQ(opened.pack_name, c.pack_name);
    EXPECT_EQ(opened.checked.bank.size(), c.entries);
    EXPECT_EQ(opened.checked.bank.header.licence, c.licence);
    // The text kept is the pack played: read again, the same bank.
    const ParsedPack again = parsePack(opened.imported_text);
    EXPECT_EQ(again.findings.errors, 0);
    ASSERT_EQ(again.bank.size(), c.entries);
    EXPECT_EQ(again.bank.header.id, opened.checked.bank.header.id);
    for (int n = 1; n <= c.entries; ++n)
      EXPECT_EQ(again.bank.entry(n).answers, opened.checked.bank.entry(n).answers) << n;
    // The import's own word comes first, named by the file.
    ASSERT_FALSE(opened.findings.empty());
    EXPECT_TRUE(startsWith(opened.findings[0], std::string(c.name) + ": note: "))
        << opened.findings[0];
    EXPECT_TRUE(startsWith(opened.summary, "\"")) << opened.summary;
  }
  // The boolean question of the response is left out and said.
  const OpenedPack trivia = openPack(kOpenTdb, "trivia.json");
  EXPECT_EQ(trivia.checked.bank.entry(1).question_lines[0],
            "What pulls the tides \"up\" the shore?");
}

TEST(OpenedPackTest, AnImportThatMakesNoPackOrABadOneIsRefused) {
  // Nothing read: the import's error alone, and no pack text.
  const OpenedPack unread = openPack("{\"results\": [", "trivia.json");
  EXPECT_FALSE(unread.playable());
  EXPECT_GE(unread.errors, 1);
  EXPECT_TRUE(unread.imported_text.empty());
  ASSERT_FALSE(unread.findings.empty());
  EXPECT_TRUE(startsWith(unread.findings[0], "trivia.json")) << unread.findings[0];
  EXPECT_TRUE(startsWith(unread.summary, "trivia.json cannot be played: ")) << unread.summary;

  // Every question left out: no pack.
  const OpenedPack none =
      openPack("question,correct,wrong1,wrong2,wrong3\nWhy?,a,a,b,c\n", "q.csv");
  EXPECT_FALSE(none.playable());
  EXPECT_TRUE(none.imported_text.empty());

  // A title the screen cannot show, taken from the file's name: the error
  // is at the title's place in the pack made, which is kept to be fixed.
  const OpenedPack title = openPack(kCsv, "\xE6\xB5\x8B\xE9\xAA\x8C.csv");
  EXPECT_FALSE(title.playable());
  EXPECT_EQ(title.pack_name, "\xE6\xB5\x8B\xE9\xAA\x8C.txt");
  ASSERT_FALSE(title.imported_text.empty());
  ASSERT_EQ(title.checked.findings.errors, 1);
  const Finding& error = title.checked.findings.kept[0];
  EXPECT_EQ(error.line, 1);
  EXPECT_TRUE(startsWith(title.imported_text, "title: \xE6\xB5\x8B"));
  EXPECT_NE(std::find(title.findings.begin(), title.findings.end(),
                      formatFinding(title.pack_name, error)),
            title.findings.end());
}

TEST(OpenedPackTest, AFileTooBigIsRefusedByItsSizeAlone) {
  constexpr uint64_t kMiB = 1 << 20;
  EXPECT_EQ(refuseBySize("harbour.txt", 16 * kMiB), std::nullopt);
  EXPECT_EQ(refuseBySize("quiz.csv", 0), std::nullopt);
  const struct {
    const char* name;
    uint64_t size;
    const char* summary;
  } cases[] = {
      {"harbour.txt", 16 * kMiB + 1,
       "harbour.txt is 16.0 MiB (16777217 bytes), over the 16 MiB a pack may hold: it was not "
       "read."},
      {"quiz.CSV", 40 * kMiB,
       "quiz.CSV is 40.0 MiB (41943040 bytes), over the 16 MiB an import reads: it was not "
       "read."},
      {"huge.json", uint64_t{5} << 40,
       "huge.json is 5242880.0 MiB (5497558138880 bytes), over the 16 MiB an import reads: it "
       "was not read."},
  };
  for (const auto& c : cases) {
    const std::optional<OpenedPack> refused = refuseBySize(c.name, c.size);
    ASSERT_TRUE(refused.has_value()) << c.name;
    EXPECT_FALSE(refused->playable());
    EXPECT_EQ(refused->errors, 1);
    EXPECT_EQ(refused->summary, c.summary);
  }
}

}  // namespace
}  // namespace zarn
