#include "bank/pack_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/finding.h"
#include "bank/question_bank.h"

namespace zarn {
namespace {

constexpr const char* kHeader =
    "title: Fog and Light\n"
    "author: Ada Quill\n"
    "licence: CC BY 4.0\n"
    "id: fog-and-light\n";

// One entry in canonical form: its heading is line `first` of the text.
std::string entryText(const std::string& heading = "THE SEA") {
  return "H: " + heading +
         "\n"
         "Q: What is fog made of?\n"
         "A: Tiny drops of water\n"
         "A: Smoke from chimneys\n"
         "A: Dust from the roads\n"
         "A: Nothing but cold air\n";
}

// A pack of the header (lines 1 to 4), a blank line, and `body` from line 6.
std::string pack(const std::string& body) { return std::string(kHeader) + "\n" + body; }

// Each finding as "LINE:COLUMN RULE".
std::vector<std::string> places(const ParsedPack& parsed) {
  std::vector<std::string> out;
  for (const Finding& f : parsed.findings.kept)
    out.push_back(std::to_string(f.line) + ":" + std::to_string(f.column) + " " +
                  std::string(ruleName(f.rule)));
  return out;
}

using Places = std::vector<std::string>;

TEST(PackTextTest, ACanonicalPackReadsWholeAndWritesBackByteForByte) {
  const std::string text = std::string(kHeader) +
                           "description: A short quiz about weather at sea.\n"
                           "language: en-GB\n"
                           "\n"
                           "H: THE SEA\n"
                           "Q: What is fog made of, when it lies\n"
                           "Q: over a cold sea?\n"
                           "A: Tiny drops of water\n"
                           "A: Smoke from chimneys\n"
                           "A: Dust from the roads\n"
                           "A: Nothing but cold air\n"
                           "E: Fog is a cloud that touches the ground.\n"
                           "E: Sea fog forms over cold water.\n"
                           "\n"
                           "H: CAF\xC3\x89 \xC2\xA3\n"  // "CAFÉ £": the screen has both
                           "Q: Which one is a cup?\n"
                           "A: \xE2\x98\xBA\n"  // the smiling face glyph, byte 1
                           "A: B\n"
                           "A: C\n"
                           "A: D\n";
  const ParsedPack parsed = parsePack(text);
  EXPECT_EQ(places(parsed), Places{});
  ASSERT_EQ(parsed.bank.size(), 2);
  const BankHeader& h = parsed.bank.header;
  EXPECT_EQ(h.title + "|" + h.author + "|" + h.licence + "|" + h.id + "|" + h.language,
            "Fog and Light|Ada Quill|CC BY 4.0|fog-and-light|en-GB");
  EXPECT_EQ(h.description, "A short quiz about weather at sea.");
  const QuestionEntry& first = parsed.bank.entry(1);
  EXPECT_EQ(first.question_lines[1], "over a cold sea?");
  EXPECT_EQ(first.explanation_lines[1], "Sea fog forms over cold water.");
  // Texts are the screen's bytes.
  EXPECT_EQ(parsed.bank.entry(2).category_heading, "CAF\x90 \x9C");
  EXPECT_EQ(parsed.bank.entry(2).answers[0], "\x01");
  // Every text's place: its line, and column 4 after its tag.
  const EntryPlaces& p = parsed.places.entries[0];
  EXPECT_EQ(p.heading.line, 8);
  EXPECT_EQ(p.question_lines[1].line, 10);
  EXPECT_EQ(p.answers[3].line, 14);
  EXPECT_EQ(p.explanation_lines[1].line, 16);
  EXPECT_EQ(p.answers[3].column, 4);
  EXPECT_EQ(parsed.places.header[static_cast<size_t>(HeaderField::Id)].line, 4);
  EXPECT_EQ(parsed.places.header[static_cast<size_t>(HeaderField::Id)].column, 5);

  PackPlaces written;
  EXPECT_EQ(writePack(parsed.bank, &written), text);
  EXPECT_EQ(written.entries[1].answers[2].line, parsed.places.entries[1].answers[2].line);
}

TEST(PackTextTest, WhatAnEditorAddsReadsTheSame) {
  const ParsedPack plain = parsePack(pack(entryText()));
  ASSERT_EQ(places(plain), Places{});
  const std::vector<std::string> variants = {
      // A byte-order mark, CR LF line ends, notes and blank lines anywhere.
      "\xEF\xBB\xBF" + pack(entryText()),
      "title: Fog and Light\r\nauthor: Ada Quill\r\nlicence: CC BY 4.0\r\nid: fog-and-light\r\n"
      "\r\nH: THE SEA\r\nQ: What is fog made of?\r\nA: Tiny drops of water\r\n"
      "A: Smoke from chimneys\r\nA: Dust from the roads\r\nA: Nothing but cold air",
      "# a note\n" + std::string(kHeader) + "   \n\n\n" + "H: THE SEA\n# notes inside\n\n" +
          entryText().substr(entryText().find("Q:")),
      // Blanks around a header value are not part of it.
      "title:   Fog and Light  \nauthor: Ada Quill\nlicence: CC BY 4.0\nid: fog-and-light\n" +
          entryText(),
  };
  for (const std::string& text : variants) {
    SCOPED_TRACE(text.substr(0, 40));
    const ParsedPack parsed = parsePack(text);
    EXPECT_EQ(places(parsed), Places{});
    EXPECT_EQ(writePack(parsed.bank), writePack(plain.bank));
  }
}

TEST(PackTextTest, EachFaultIsFoundAtItsPlace) {
  const std::string wide_answer(kAnswerWidth + 1, 'x');
  struct Case {
    std::string what;
    std::string text;
    Places found;
  };
  const std::string q = "Q: What is fog made of?\n";
  const std::string answers = "A: Tiny drops of water\nA: Smoke\nA: Dust\nA: Cold air\n";
  const std::vector<Case> cases = {
      // The header.
      {"no header", entryText(), {"1:1 header", "1:1 header", "1:1 header", "1:1 header"}},
      {"an unknown field", "licnce: MIT\n" + pack(entryText()), {"1:1 header"}},
      {"a field named twice", "title: Again\n" + pack(entryText()), {"2:1 header"}},
      {"a field after the entries", pack(entryText()) + "language: en\n", {"12:1 header"}},
      {"an empty author", "title: T\nauthor:\nlicence: L\nid: t\n" + entryText(), {"2:8 header"}},
      {"an id with capitals and blanks",
       "title: T\nauthor: A\nlicence: L\nid: My Pack\n" + entryText(),
       {"4:5 header"}},
      {"an id ending in a hyphen",
       "title: T\nauthor: A\nlicence: L\nid: pack-\n" + entryText(),
       {"4:9 header"}},
      {"a language that is no tag",
       "title: T\nauthor: A\nlicence: L\nid: t\nlanguage: english\n" + entryText(),
       {"5:11 header"}},
      {"a title the screen cannot show",
       "title: Fog\xE2\x80\x99s Light\nauthor: A\nlicence: L\nid: t\n" + entryText(),
       {"1:11 header"}},
      {"a title too long for the menu",
       "title: " + std::string(kTitleWidth + 1, 'T') + "\nauthor: A\nlicence: L\nid: t\n" +
           entryText(),
       {"1:68 header"}},
      {"a control character in the author",
       "title: T\nauthor: A\x1B[31m\nlicence: L\nid: t\n" + entryText(),
       {"2:10 header"}},
      {"a field's name in capitals",
       "Title: T\nauthor: A\nlicence: L\nid: t\n" + entryText(),
       {"1:1 syntax", "1:1 header"}},
      // The entries' lines.
      {"no entries at all", std::string(kHeader), {"4:1 entries"}},
      {"a line that is none of a pack's", pack(entryText()) + "Z: what\n", {"12:1 syntax"}},
      {"no blank after the tag", pack("H:THE SEA\n" + q + answers), {"6:3 syntax"}},
      {"a question outside an entry", pack(q + entryText()), {"6:1 syntax"}},
      {"a third question line", pack("H: X\n" + q + q + q + answers), {"9:1 syntax"}},
      {"a question after the answers", pack("H: X\n" + q + answers + q), {"12:1 syntax"}},
      {"a fifth answer", pack("H: X\n" + q + answers + "A: Ice\n"), {"12:1 syntax"}},
      {"an explanation before the fourth answer",
       pack("H: X\n" + q + "A: a\nA: b\nA: c\nE: Why\nA: d\n"),
       {"11:1 syntax"}},
      {"three answers", pack("H: X\n" + q + "A: a\nA: b\nA: c\n"), {"6:1 syntax"}},
      {"no question", pack("H: X\n" + answers), {"6:1 syntax"}},
      {"an empty answer", pack("H: X\n" + q + "A: \nA: b\nA: c\nA: d\n"), {"8:1 syntax"}},
      {"an empty heading", pack("H:\n" + q + answers), {"6:1 syntax"}},
      // Widths: one past the row is an error at the first character that
      // does not fit.
      {"a heading too wide", pack(entryText(std::string(kHeadingWidth + 1, 'H'))), {"6:41 width"}},
      {"an answer too wide",
       pack("H: X\n" + q + "A: " + wide_answer + "\nA: b\nA: c\nA: d\n"),
       {"8:74 width"}},
      {"a question too wide",
       pack("H: X\nQ: " + std::string(kQuestionWidth + 1, 'q') + "\n" + answers),
       {"7:81 width"}},
      {"an explanation too wide",
       pack("H: X\n" + q + answers + "E: " + std::string(kExplanationWidth + 1, 'e') + "\n"),
       {"12:81 width"}},
      // Characters, counted as characters, not bytes.
      {"a curly apostrophe",
       pack("H: X\nQ: \xC3\xA9t\xC3\xA9\xE2\x80\x99s fog?\n" + answers),
       {"7:7 character"}},
      {"the arrow whose byte moves the cursor",
       pack("H: X\n" + q + "A: \xE2\x86\x94\nA: b\nA: c\nA: d\n"),
       {"8:4 character"}},
      {"a tab", pack("H: X\nQ: What\tis fog?\n" + answers), {"7:8 character"}},
      {"a lone CR", pack("H: X\nQ: What\ris fog?\n" + answers), {"7:8 character"}},
      {"not UTF-8", pack("H: X\nQ: What is f\xF6g?\n" + answers), {"7:13 file"}},
      {"an overlong form", pack("H: X\nQ: What \xC0\xAF fog?\n" + answers), {"7:9 file"}},
      {"a surrogate", pack("H: X\nQ: What \xED\xA0\x80 fog?\n" + answers), {"7:9 file"}},
      {"a line over 64 KiB",
       pack("# " + std::string(kLongestPackLine, 'x') + "\n" + entryText()),
       {"6:1 file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedPack parsed = parsePack(c.text);
    EXPECT_EQ(places(parsed), c.found);
    EXPECT_GT(parsed.findings.errors, 0);
  }
  // Exactly as wide as its row fits.
  const ParsedPack fits = parsePack(
      pack("H: " + std::string(kHeadingWidth, 'H') + "\nQ: " + std::string(kQuestionWidth, 'q') +
           "\nA: " + std::string(kAnswerWidth, 'a') +
           "\nA: b\nA: c\nA: d\nE: " + std::string(kExplanationWidth, 'e') + "\n"));
  EXPECT_EQ(places(fits), Places{});
}

TEST(PackTextTest, TheMessagesSayWhatIsWrongAndWhatToWriteInstead) {
  const ParsedPack parsed = parsePack(
      "license: MIT\n" + pack("H: X\nQ: Fog\xE2\x80\x99s colour\xE2\x80\xA6?\nA: a\nA: b\nA: "
                              "\xE2\x86\x94\nA: d\n"));
  std::vector<std::string> lines;
  for (const Finding& f : parsed.findings.kept) lines.push_back(formatFinding("fog.txt", f));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "fog.txt:1:1: error: unknown header field 'license'; did you mean "
                       "'licence'? (the fields: title, author, licence, id, description, "
                       "language) [header]",
                       "fog.txt:8:7: error: the screen cannot show '\xE2\x80\x99' (U+2019); "
                       "write ''' instead [character]",
                       "fog.txt:8:16: error: the screen cannot show '\xE2\x80\xA6' (U+2026); "
                       "write '...' instead [character]",
                       "fog.txt:11:4: error: '\xE2\x86\x94' (U+2194) cannot be shown: its byte "
                       "moves the screen's cursor [character]",
                   }));
}

TEST(PackTextTest, TheSizeOfAPackIsBounded) {
  // Over 16 MiB: refused before a line is read.
  const std::string huge = pack(entryText()) + std::string(kMostPackBytes, '\n');
  const ParsedPack big = parsePack(huge);
  EXPECT_EQ(places(big), Places{"1:1 file"});
  EXPECT_EQ(big.bank.size(), 0);
  // 10,000 entries are a pack; the 10,001st is one too many.
  std::string body;
  for (int n = 0; n <= kMostEntries; ++n) body += entryText("H" + std::to_string(n)) + "\n";
  const ParsedPack most = parsePack(pack(body));
  EXPECT_EQ(most.bank.size(), kMostEntries);
  EXPECT_EQ(places(most), Places{std::to_string(6 + 7 * kMostEntries) + ":1 entries"});
}

TEST(PackTextTest, SpacingAndHeadingsAreWarnings) {
  const ParsedPack parsed = parsePack(
      pack("H: The Sea\nQ: What is  fog made of?\nA:  Tiny drops\nA: Smoke \nA: Dust\nA: Air\n"));
  EXPECT_EQ(places(parsed),
            (Places{"6:5 heading-case", "7:11 spacing", "8:4 spacing", "9:9 spacing"}));
  EXPECT_EQ(parsed.findings.errors, 0);
  EXPECT_EQ(parsed.findings.warnings, 4);
  // A text keeps its blanks, so that it reads back as it was written.
  EXPECT_EQ(parsed.bank.entry(1).answers[0], " Tiny drops");
  EXPECT_EQ(parsePack(writePack(parsed.bank)).bank.entry(1).answers[1], "Smoke ");
}

TEST(PackTextTest, TheBuiltInBankExportsWholeAndReadsBackTheSame) {
  QuestionBank builtin;
  fillQuestionBank(builtin);
  ASSERT_EQ(builtin.size(), 100);
  const std::string exported = writePack(builtin);
  const ParsedPack back = parsePack(exported);
  EXPECT_EQ(back.findings.total(), 0);
  ASSERT_EQ(back.bank.size(), builtin.size());
  const BankHeader& h = back.bank.header;
  EXPECT_EQ(h.title + "|" + h.author + "|" + h.licence + "|" + h.id + "|" + h.description + "|" +
                h.language,
            builtin.header.title + "|" + builtin.header.author + "|" + builtin.header.licence +
                "|" + builtin.header.id + "|" + builtin.header.description + "|" +
                builtin.header.language);
  for (int n = 1; n <= builtin.size(); ++n) {
    const QuestionEntry& a = builtin.entry(n);
    const QuestionEntry& b = back.bank.entry(n);
    EXPECT_EQ(a.category_heading, b.category_heading) << n;
    EXPECT_EQ(a.question_lines, b.question_lines) << n;
    EXPECT_EQ(a.answers, b.answers) << n;
    EXPECT_EQ(a.explanation_lines, b.explanation_lines) << n;
  }
  EXPECT_EQ(writePack(back.bank), exported);
}

TEST(PackTextTest, AFindingReadsAsACompilerWritesIt) {
  EXPECT_EQ(formatFinding("packs/fog.txt", Finding{Rule::Width, 12, 74, "too wide"}),
            "packs/fog.txt:12:74: error: too wide [width]");
  EXPECT_EQ(formatFinding("fog.txt", Finding{Rule::SameOptions, 3, 4, "the same"}),
            "fog.txt:3:4: warning: the same [same-options]");
}

}  // namespace
}  // namespace zarn
