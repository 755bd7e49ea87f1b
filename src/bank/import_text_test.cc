#include "bank/import_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "console/cp437.h"

namespace zarn {
namespace {

// Screen bytes from readable UTF-8.
std::string screen(std::string_view utf8) { return utf8ToCp437(utf8).value(); }

TEST(ScreenTextTest, GivesPlainFormsAndKeepsWhatTheScreenShows) {
  struct Case {
    const char* in;
    const char* shown;  // UTF-8 of the screen bytes expected
    size_t replaced;
  };
  const Case cases[] = {
      {"It\u2019s \u2018here\u2019", "It's 'here'", 3},
      {"\u201CQuoted\u201D", "\"Quoted\"", 2},
      {"Wait\u2026", "Wait...", 1},
      {"1914\u20131918 \u2014 war", "1914-1918 - war", 2},
      {"non\u00A0breaking", "non breaking", 0},  // a blank, only collapsed
      {"hy\u00ADphen", "hyphen", 1},             // a soft hyphen shows nothing
      {"caf\u00E9 na\u00EFve \u00A31 \u00BD", "caf\u00E9 na\u00EFve \u00A31 \u00BD", 0},
      {"S\u00E3o Tom\u00E9", "Sao Tom\u00E9", 1},  // ã is not on the screen
      {"\u0152uvre \u0141\u00F3d\u017A", "OEuvre L\u00F3dz", 3},
      {"left \u2194 right", "left <-> right", 1},  // its glyph is byte 29
      {"cafe\u0301", "caf\u00E9", 0},              // decomposed, and composed again
      {"e\u0303", "e", 1},                         // no such letter: the accent goes
      {"\uFF21\uFF22", "AB", 2},                   // full-width forms
      {"5 \u20AC", "5 EUR", 1},
      {"\u263A \u2022", "\u263A \u2022", 0},  // the PC's pictures show
  };
  for (const Case& c : cases) {
    const ScreenText t = toScreenText(c.in);
    EXPECT_EQ(t.bytes, screen(c.shown)) << c.in;
    EXPECT_EQ(t.replaced.size(), c.replaced) << c.in;
    EXPECT_TRUE(t.unshowable.empty()) << c.in;
  }
}

TEST(ScreenTextTest, ReportsWhatHasNoPlainFormWithItsOffset) {
  const ScreenText snow = toScreenText("snow \u2603 man \U0001F600");
  EXPECT_EQ(snow.bytes, "snow man");
  ASSERT_EQ(snow.unshowable.size(), 2u);
  EXPECT_EQ(snow.unshowable[0].offset, 5u);
  EXPECT_EQ(snow.unshowable[0].cp, 0x2603u);
  EXPECT_EQ(snow.unshowable[1].offset, 13u);
  EXPECT_EQ(snow.unshowable[1].cp, 0x1F600u);

  const ScreenText bell = toScreenText("ring\x07");
  ASSERT_EQ(bell.unshowable.size(), 1u);
  EXPECT_EQ(bell.unshowable[0].cp, 7u);
  EXPECT_EQ(describeChar(bell.unshowable[0]), "U+0007");  // never the raw byte

  const ScreenText broken = toScreenText("ab\xC3(");
  ASSERT_EQ(broken.unshowable.size(), 1u);
  EXPECT_TRUE(broken.unshowable[0].malformed);
  EXPECT_EQ(broken.unshowable[0].offset, 2u);
  EXPECT_EQ(describeChar(broken.unshowable[0]), "the byte 0xC3 (not UTF-8)");
  EXPECT_EQ(describeChar({0, 0x2603, false}), "\"\u2603\" (U+2603)");
}

TEST(ScreenTextTest, CollapsesBlanksAndKeepsOneLineBreak) {
  EXPECT_EQ(toScreenText("  a \t b\u3000c  ").bytes, "a b c");
  EXPECT_EQ(toScreenText("first\r\n\r\n  second\n").bytes, "first\nsecond");
  EXPECT_EQ(toScreenText("\n\nalone\n").bytes, "alone");
  EXPECT_EQ(toScreenText(" \u00A0 ").bytes, "");
}

// Every plain form is itself text the screen shows whole, so no replaced
// text ever needs replacing again or carries byte 29 or a control.
TEST(ScreenTextTest, EveryPlainFormShows) {
  int forms = 0;
  for (char32_t cp = 0; cp < 0x30000; ++cp) {
    const auto plain = plainFormOf(cp);
    if (!plain) continue;
    ++forms;
    const ScreenText t = toScreenText(*plain);
    EXPECT_TRUE(t.unshowable.empty() && t.replaced.empty())
        << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(t.bytes, *plain == "" ? "" : utf8ToCp437(*plain).value_or("?"))
        << std::hex << static_cast<unsigned>(cp);
    for (const char b : t.bytes)
      EXPECT_GE(static_cast<unsigned char>(b), 32) << std::hex << static_cast<unsigned>(cp);
  }
  EXPECT_GT(forms, 200);                 // the Latin letters alone give more
  EXPECT_FALSE(plainFormOf(U'\u00E9'));  // é shows as it is
}

TEST(ScreenTextTest, PrintableTextHidesControlsAndBadBytes) {
  EXPECT_EQ(printableText("a\x1b[2Jb"), "a<U+001B>[2Jb");
  EXPECT_EQ(printableText("x\u202Ey"), "x<U+202E>y");
  EXPECT_EQ(printableText("caf\u00E9\xFF"), "caf\u00E9<0xFF>");
}

TEST(RowBreakTest, FitsOneRowWhenItCan) {
  const std::string exact(kQuestionWidth, 'x');
  EXPECT_EQ(breakIntoRows(exact, kQuestionWidth), (std::array<std::string, 2>{exact, ""}));
  EXPECT_EQ(breakIntoRows("a short one\nwith a break", kQuestionWidth),
            (std::array<std::string, 2>{"a short one", "with a break"}));
}

TEST(RowBreakTest, BreaksAtAWordBoundaryNearTheMiddle) {
  struct Case {
    const char* text;
    const char* row1;
    const char* row2;
  };
  const Case cases[] = {
      // Balanced: the middle blank.
      {"Which of these rivers flows through more countries than any other river on "
       "the continent today",
       "Which of these rivers flows through more countries",
       "than any other river on the continent today"},
      // The balanced breaks would end row 1 on "of" or "a": they go with
      // the words they bind to.
      {"How many bones make up the human skeleton of a grown adult, counted in the "
       "usual way today?",
       "How many bones make up the human skeleton",
       "of a grown adult, counted in the usual way today?"},
      // A sentence's end is worth a less even pair of rows.
      {"Which word, in French, names a coffee house and the drink it serves? It's written "
       "with an accent...",
       "Which word, in French, names a coffee house and the drink it serves?",
       "It's written with an accent..."},
  };
  for (const Case& c : cases) {
    const auto rows = breakIntoRows(c.text, kQuestionWidth);
    ASSERT_TRUE(rows) << c.text;
    EXPECT_EQ((*rows)[0], c.row1);
    EXPECT_EQ((*rows)[1], c.row2);
    EXPECT_LE((*rows)[0].size(), kQuestionWidth);
    EXPECT_LE((*rows)[1].size(), kQuestionWidth);
  }
}

TEST(RowBreakTest, NeverEndsRowOneOnABindingWordWhenAnotherBreakFits) {
  // Every blank but one follows a binding word, and that one is far from
  // the middle.
  std::string first;
  for (int i = 0; i < 6; ++i) first += "the of ";
  first += "end.";
  std::string second = "the";
  while (second.size() < 70) second += " of the";
  const auto rows = breakIntoRows(first + " " + second, kQuestionWidth);
  ASSERT_TRUE(rows);
  EXPECT_EQ((*rows)[0], first);
  EXPECT_EQ((*rows)[1], second);
}

TEST(RowBreakTest, AnIgnoredLineBreakIsABlank) {
  // One side of the author's break is too long: the break is chosen anew.
  const std::string long_side(70, 'y');
  const std::string text = "short\n" + long_side + " tail words here";
  const auto rows = breakIntoRows(text, kQuestionWidth);
  ASSERT_TRUE(rows);
  EXPECT_EQ((*rows)[0], "short " + long_side);
  EXPECT_EQ((*rows)[1], "tail words here");
}

TEST(RowBreakTest, RefusesWhatNoBreakFits) {
  EXPECT_FALSE(breakIntoRows(std::string(78, 'w'), kQuestionWidth));  // one long word
  std::string long_text;
  while (long_text.size() < 2 * kQuestionWidth + 2) long_text += "word ";
  long_text.pop_back();
  EXPECT_FALSE(breakIntoRows(long_text, kQuestionWidth));
}

TEST(HeadingTest, CapitalsThatFitTheBoard) {
  struct Case {
    const char* category;  // UTF-8
    const char* heading;   // UTF-8 of the screen bytes
    bool shortened;
  };
  const Case cases[] = {
      {"Science & Nature", "SCIENCE & NATURE", false},
      {"Entertainment: Japanese Anime & Manga", "ENTERTAINMENT: JAPANESE ANIME & MANGA", false},
      {"Entertainment: Musicals, Theatres and Operas", "MUSICALS, THEATRES AND OPERAS", true},
      {"History of the old kingdoms and the empires of the east", "HISTORY OF THE OLD KINGDOMS",
       true},
      {"caf\u00E9 cr\u00E8me stra\u00DFe", "CAF\u00C9 CREME STRASSE", false},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", "", true},
  };
  for (const Case& c : cases) {
    const Heading h = headingFromCategory(toScreenText(c.category).bytes);
    EXPECT_EQ(h.text, screen(c.heading)) << c.category;
    EXPECT_EQ(h.shortened, c.shortened) << c.category;
    EXPECT_LE(h.text.size(), kHeadingWidth);
  }
}

TEST(PackIdTest, LowerCaseLettersDigitsAndHyphens) {
  EXPECT_EQ(packIdFromTitle("Pub Quiz 2024"), "pub-quiz-2024");
  EXPECT_EQ(packIdFromTitle("  Caf\u00E9 \u2014 Cr\u00E8me!  "), "cafe-creme");
  EXPECT_EQ(packIdFromTitle("Pam's quiz"), "pams-quiz");
  EXPECT_EQ(packIdFromTitle("Stra\u00DFe \u00C6ther"), "strasse-aether");
  EXPECT_EQ(packIdFromTitle("!!! \u2603"), "imported");
  const std::string id =
      packIdFromTitle("a very long title that goes on and on past what a file name should carry");
  EXPECT_LE(id.size(), 40u);
  EXPECT_NE(id.back(), '-');
  EXPECT_EQ(id, "a-very-long-title-that-goes-on-and-on");
}

}  // namespace
}  // namespace zarn
