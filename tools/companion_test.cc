#include "companion.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "series_guide.h"

namespace zarn {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a shell command; its standard output, and its exit status in *status.
std::string commandOutput(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    out.append(buffer.data(), n);
  *status = ::pclose(pipe);
  return out;
}

std::vector<GuideBlock> read(const std::string& text) {
  std::vector<GuideBlock> blocks;
  SourceError error;
  EXPECT_TRUE(readGuide(text, "guide.md", &blocks, &error)) << error.describe();
  return blocks;
}

Companion build(const std::string& text) {
  Companion companion;
  SourceError error;
  EXPECT_TRUE(buildCompanion(read(text), "guide.md", &companion, &error)) << error.describe();
  return companion;
}

// --- Comparing texts ----------------------------------------------------------
//
// A fact is "in" a text when its words stand there in the same order. Words
// are compared in lower case; quotes of either kind, dashes and other marks
// between words do not count (a title is the same with curly quotes or
// straight, a range with an en dash or a hyphen, "brother, taken" with or
// without its comma); an apostrophe inside a word counts, in either form.
// A number is the same as a word or in figures: "Ten" and "10", "four
// hundred" and "400", "5,000" and "5000" (the page writes counts of parts in
// figures, the bank may ask them in words). "1.4" keeps its point.

const std::map<std::string, int> kNumberWords = {
    {"one", 1},      {"two", 2},        {"three", 3},     {"four", 4},      {"five", 5},
    {"six", 6},      {"seven", 7},      {"eight", 8},     {"nine", 9},      {"ten", 10},
    {"eleven", 11},  {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14}, {"fifteen", 15},
    {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19}, {"twenty", 20}};

std::vector<std::string> comparableWords(std::string text) {
  // Typographic marks: right and left single quotes are apostrophes, every
  // other mark of the U+2010-U+205F block (quotes, dashes, ellipsis) a blank.
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xE2 && i + 2 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xFE) == 0x80) {
      const unsigned char last = static_cast<unsigned char>(text[i + 2]);
      plain += text[i + 1] == '\x80' && (last == 0x98 || last == 0x99) ? '\'' : ' ';
      i += 2;
    } else {
      plain += text[i];
    }
  }
  const auto isWordByte = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
  };
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i <= plain.size(); ++i) {
    const char c = i < plain.size() ? plain[i] : ' ';
    const char next = i + 1 < plain.size() ? plain[i + 1] : ' ';
    const bool digits = !word.empty() && std::isdigit(static_cast<unsigned char>(word.back())) &&
                        std::isdigit(static_cast<unsigned char>(next));
    if (isWordByte(c)) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c == '\'' && !word.empty() && isWordByte(next)) {
      word += '\'';
    } else if (c == ',' && digits) {
      continue;  // 5,000
    } else if (c == '.' && digits) {
      word += '.';  // 1.4
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  std::vector<std::string> out;
  for (const std::string& w : words) {
    const auto number = kNumberWords.find(w);
    if (w == "hundred" && !out.empty() && std::isdigit(static_cast<unsigned char>(out.back()[0])) &&
        out.back().size() <= 2) {
      out.back() = std::to_string(std::stoi(out.back()) * 100);
    } else {
      out.push_back(number == kNumberWords.end() ? w : std::to_string(number->second));
    }
  }
  return out;
}

bool contains(const std::vector<std::string>& words, const std::string& fact) {
  const std::vector<std::string> run = comparableWords(fact);
  return !run.empty() &&
         std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

// The words in double quotes in `text`, each quotation whole.
std::vector<std::string> quotations(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t open = text.find('"'); open != std::string::npos;) {
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    found.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('"', close + 1);
  }
  return found;
}

// What an entry tells as fact and a reader of the companion must find there:
// its correct answer, and every quotation of its question and explanation
// (words of the series or titles, quoted word for word), a gap filled with
// the answer.
std::vector<std::string> factsOf(const QuestionEntry& e) {
  std::vector<std::string> facts = {e.answers[0]};
  for (const std::string& text : {e.question_lines[0] + ' ' + e.question_lines[1],
                                  e.explanation_lines[0] + ' ' + e.explanation_lines[1]}) {
    for (std::string q : quotations(text)) {
      if (const std::size_t gap = q.find("______"); gap != std::string::npos)
        q.replace(gap, 6, e.answers[0]);
      facts.push_back(q);
    }
  }
  return facts;
}

// Every fact of `entries` that `text` lacks, as "entry N: fact".
std::vector<std::string> missingFacts(const std::vector<QuestionEntry>& entries,
                                      const std::string& text) {
  const std::vector<std::string> words = comparableWords(text);
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (const std::string& fact : factsOf(entries[i]))
      if (!contains(words, fact)) missing.push_back("entry " + std::to_string(i + 1) + ": " + fact);
  return missing;
}

// The words a reader sees on the page: no style, no tags, entities decoded.
std::string pageText(std::string html) {
  html = std::regex_replace(html, std::regex(R"(<style>[\s\S]*?</style>)"), " ");
  html = std::regex_replace(html, std::regex("<[^>]*>"), " ");
  for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = html.find(entity)) != std::string::npos;)
      html.replace(at, entity.size(), c);
  }
  return html;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The manual page as `man` shows it, without hyphenation (a name broken
// across two lines would not read as one word), or "" when groff is missing.
std::string manText(const std::string& path) {
  int status = 0;
  const std::string text = commandOutput(
      "LC_ALL=C.UTF-8 groff -man -Tutf8 -rHY=0 -rLL=120n -P-cbou " + quoted(path), &status);
  return status == 0 ? text : "";
}

std::vector<QuestionEntry> bankEntries() {
  QuestionBank bank;
  fillQuestionBank(bank);
  return std::vector<QuestionEntry>(bank.entries.begin(), bank.entries.end());
}

// --- The guide's reader ---------------------------------------------------------

TEST(SeriesGuide, ReadsHeadingsParagraphsListsAndTables) {
  const std::vector<GuideBlock> blocks = read(
      "# Title\n"
      "<!-- a note for authors,\n"
      "over two lines -->\n"
      "First line\n"
      "and its second.\n"
      "\n"
      "## Section\n"
      "- one item\n"
      "  goes on\n"
      "- two\n"
      "\n"
      "| A | B |\n"
      "|---|:-:|\n"
      "| 1 | two words |\n");
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0].kind, GuideBlock::Kind::Heading);
  EXPECT_EQ(blocks[0].level, 1);
  EXPECT_EQ(blocks[1].kind, GuideBlock::Kind::Paragraph);
  EXPECT_EQ(blocks[1].text, "First line and its second.");
  EXPECT_EQ(blocks[1].line, 4);
  EXPECT_EQ(blocks[2].level, 2);
  EXPECT_EQ(blocks[3].items, (std::vector<std::string>{"one item goes on", "two"}));
  EXPECT_EQ(blocks[4].rows,
            (std::vector<std::vector<std::string>>{{"A", "B"}, {"1", "two words"}}));
}

TEST(SeriesGuide, RefusesWhatItCannotReadSafely) {
  const struct {
    const char* text;
    int line;
    const char* says;
  } cases[] = {
      {"## A\n<!-- never closed\ntext\n", 2, "never ends"},
      {"## A\n\n| A | B |\n| 1 | 2 |\n", 4, "row of dashes"},
      {"## A\n\n| A | B |\n", 4, "row of dashes"},
      {"## A\n\n| A | B |\n|---|---|\n| 1 | 2 | 3 |\n", 5, "3 cells in a table of 2"},
      {"## A\n\n| A | B |\n|---|---|\n| 1 |  |\n", 5, "empty cell"},
      {"##\n", 1, "heading"},
      {"##### Five\n", 1, "heading"},
      {"## A\n- item\nnot indented\n", 3, "indented"},
      {"## A\ntext\n| A |\n", 3, "after an empty line"},
      {"## A\n<!-- x --> y\n", 2, "after the end of a comment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<GuideBlock> blocks;
    SourceError error;
    EXPECT_FALSE(readGuide(c.text, "guide.md", &blocks, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    EXPECT_TRUE(blocks.empty());
  }
}

// --- Building the companion -------------------------------------------------------

const char* const kFixtureGuide =
    "# A guide\n"
    "\n"
    "<!-- For authors: leave this out. -->\n"
    "\n"
    "Opening words.\n"
    "\n"
    "## Stories\n"
    "\n"
    "| # | Title | Season | Year | Parts | Writer | What happens |\n"
    "|---|---|---|---|---|---|---|\n"
    "| 1 | \"First Light\" | 1 | 1978 | 4 | Ann Writer | A lamp is lit. |\n"
    "| 2 | \"Second Light\" | 1 | 1978 | 1 | Ben Writer | A lamp goes out. |\n"
    "| 3 | \"Third Light\" | 2 | 1979 | 3 | Ann Writer | The fog comes. |\n"
    "\n"
    "## Specials\n"
    "\n"
    "- \"A Special\" (1980, 50 minutes): Something special.\n"
    "\n"
    "## Characters\n"
    "\n"
    "| Character | Who they are | Played by | Years |\n"
    "|---|---|---|---|\n"
    "| Vessa | A lamplighter. | Jo Actor | 1978 |\n"
    "| The Portrait | Seen only in a frame. | - | 1980 |\n"
    "\n"
    "## Notes\n"
    "\n"
    "- **Plain:** a list that is no list of entries\n"
    "\n"
    "| Thing | Count |\n"
    "|---|---|\n"
    "| lamps | 1,001 |\n";

TEST(Companion, TurnsTheGuidesTablesAndListsIntoEntries) {
  const Companion c = build(kFixtureGuide);
  // What each block is, in order: H heading, P paragraph, T table, E entry, L list.
  std::string shape;
  for (const CompanionBlock& b : c.blocks) shape += "HPLTE"[static_cast<int>(b.kind)];
  EXPECT_EQ(shape, "PHTHEEHEHEHTEEHLT");

  const auto find = [&](const std::string& id) {
    for (const CompanionBlock& b : c.blocks)
      if (b.id == id) return b;
    ADD_FAILURE() << "no block with id " << id;
    return CompanionBlock{};
  };
  EXPECT_EQ(c.blocks[0].text, "Opening words.");  // the guide's title and comment left out
  const CompanionBlock glance = c.blocks[2];
  EXPECT_TRUE(glance.overview);
  EXPECT_EQ(glance.header,
            (std::vector<std::string>{"#", "Title", "Season", "Year", "Writer", "Parts"}));
  EXPECT_EQ(glance.rows[2][1].text, "\"Third Light\"");
  EXPECT_EQ(glance.rows[2][1].link, "story-3");
  EXPECT_EQ(find("season-1").text, "Season 1, 1978");
  EXPECT_EQ(find("season-1").level, 3);
  const CompanionBlock first = find("story-1");
  EXPECT_EQ(first.level, 4);
  EXPECT_EQ(first.text, "\"First Light\"");
  EXPECT_EQ(first.note, "Story 1; season 1, 1978; written by Ann Writer; 4 parts");
  EXPECT_EQ(first.body, "A lamp is lit.");
  EXPECT_EQ(find("story-2").note, "Story 2; season 1, 1978; written by Ben Writer; 1 part");

  const CompanionBlock special = find("a-special");
  EXPECT_EQ(special.level, 3);
  EXPECT_EQ(special.note, "1980, 50 minutes");
  EXPECT_EQ(special.body, "Something special.");

  EXPECT_EQ(find("vessa").note, "Played by Jo Actor; 1978");
  EXPECT_EQ(find("the-portrait").note, "1980");  // "-": played by nobody
  const CompanionBlock cast = c.blocks[11];
  EXPECT_TRUE(cast.overview);
  EXPECT_EQ(cast.rows[1][0].link, "the-portrait");

  // An ordinary list and table stay as they are, the table named by its section.
  EXPECT_EQ(c.blocks[15].items.front(), "**Plain:** a list that is no list of entries");
  EXPECT_FALSE(c.blocks[16].overview);
  EXPECT_EQ(c.blocks[16].caption, "Notes");
}

TEST(Companion, RefusesStoriesWhoseNumbersAreNotNumbers) {
  for (const char* row :
       {"| one | \"T\" | 1 | 1978 | 4 | W | X |", "| 1 | \"T\" | 1 | 1978 | four | W | X |",
        "| 1 | \"T\" | S1 | 1978 | 4 | W | X |"}) {
    SCOPED_TRACE(row);
    Companion companion;
    SourceError error;
    EXPECT_FALSE(buildCompanion(
        read(std::string("## S\n\n| # | Title | Season | Year | Parts | Writer | What happens |\n"
                         "|---|---|---|---|---|---|---|\n") +
             row + "\n"),
        "guide.md", &companion, &error));
    EXPECT_EQ(error.line, 5);
  }
  Companion companion;
  SourceError error;
  EXPECT_FALSE(buildCompanion(read("# Only a title\n\nText.\n"), "guide.md", &companion, &error));
}

TEST(Companion, TypesetsQuotesApostrophesAndRanges) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\"Glasswater\"", "\xE2\x80\x9CGlasswater\xE2\x80\x9D"},
      {"cry (\"Kettle's on!\")", "cry (\xE2\x80\x9CKettle\xE2\x80\x99s on!\xE2\x80\x9D)"},
      {"said \"no\", then \"yes\".",
       "said \xE2\x80\x9Cno\xE2\x80\x9D, then \xE2\x80\x9Cyes\xE2\x80\x9D."},
      {"1978-1983, lamp-house",
       "1978\xE2\x80\x93"
       "1983, lamp-house"},
      {"Lamplighters' Guild", "Lamplighters\xE2\x80\x99 Guild"},
  };
  for (const auto& c : cases) EXPECT_EQ(typeset(c.in), c.out) << c.in;
}

TEST(Companion, ThePageEscapesTextAndLinksEveryHeadingItNames) {
  const Companion c = build(std::string(kFixtureGuide) +
                            "\n## Marks & <signs>\n\nA *word*, a `file` and 3 < 4 & 5 > 2.\n");
  const std::string html = companionHtml(c, {"9.9", "2026", "/x/companion.html"});
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"en\">"));
  for (const char* part :
       {"<header>", "<nav aria-labelledby=\"contents\">", "<main id=\"guide\">", "<footer>", "<h1>",
        "<caption id=\"table-1\">The stories at a glance", "<th scope=\"col\">Title</th>",
        "<th scope=\"row\"><a href=\"#story-1\">\xE2\x80\x9C"
        "First Light",
        "<h2 id=\"marks-signs\">Marks &amp; &lt;signs&gt;</h2>",
        "A <em>word</em>, a <code>file</code> and 3 &lt; 4 &amp; 5 &gt; 2.",
        "<strong>Plain:</strong>", "<td>\xE2\x80\x94</td>", "version 9.9"})
    EXPECT_NE(html.find(part), std::string::npos) << part;
  EXPECT_EQ(html.find("http"), std::string::npos) << "nothing from outside";
  // Every link inside the page has its target, and no id is given twice.
  std::set<std::string> ids;
  const std::regex id(R"re( id="([^"]+)")re");
  for (std::sregex_iterator it(html.begin(), html.end(), id), end; it != end; ++it)
    EXPECT_TRUE(ids.insert((*it)[1]).second) << (*it)[1];
  const std::regex link(R"re(href="#([^"]+)")re");
  int links = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it, ++links)
    EXPECT_TRUE(ids.contains((*it)[1])) << (*it)[1];
  EXPECT_GT(links, 10);
}

TEST(Companion, TheManualPageEscapesWhatRoffWouldTakeForRequests) {
  const Companion c = build("## Odd text\n\n" + std::string(75, 'x') +
                            " ...and a back\\slash, \"quotes\", caf\xC3\xA9 and 1978-1983.\n\n"
                            "| Thing | Count |\n|---|---|\n| lamps | 1,001 |\n");
  const std::string page =
      companionManPage(c, {"9.9", "2026", "/usr/share/doc/x-y/companion.html"});
  EXPECT_TRUE(page.find(".TH ZARNOVELLE\\-COMPANION 6 \"2026\" \"zarnovelle 9.9\" \"Games\"\n") !=
              std::string::npos);
  EXPECT_NE(
      page.find("\n\\&...and a back\\eslash, \\(lqquotes\\(rq, caf\\[u00E9] and 1978\\(en1983."),
      std::string::npos)
      << page;
  EXPECT_NE(page.find(".SH \"ODD TEXT\"\n"), std::string::npos);
  EXPECT_NE(page.find(".IR \\%/usr/share/doc/x\\-y/companion.html .\n"), std::string::npos);
  EXPECT_NE(page.find(".TP\n.B \"lamps\"\nCount: 1,001\n"), std::string::npos) << page;
  for (std::istringstream lines(page); !lines.eof();) {
    std::string line;
    std::getline(lines, line);
    EXPECT_LE(line.size(), 100u) << line;
    for (const char ch : line) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << line;
  }
}

// --- The companion the build made ---------------------------------------------------

TEST(BuiltCompanion, HasEveryFactTheBankAsks) {
  const std::vector<QuestionEntry> entries = bankEntries();
  const std::string html = slurp(ZARN_COMPANION_HTML);
  ASSERT_FALSE(html.empty()) << ZARN_COMPANION_HTML;
  for (const std::string& missing : missingFacts(entries, pageText(html)))
    ADD_FAILURE() << "the page lacks " << missing;
  const std::string man = manText(ZARN_COMPANION_MAN);
  ASSERT_FALSE(man.empty()) << "groff could not render " << ZARN_COMPANION_MAN
                            << " (groff-base, from tools/deps' test group)";
  for (const std::string& missing : missingFacts(entries, man))
    ADD_FAILURE() << "the manual page lacks " << missing;
}

TEST(BuiltCompanion, TheCheckFailsOnAMissingFact) {
  const QuestionEntry heron = {"PELLAM",
                               {"Pellam cries \"Streets have names!\" Where is his key?", ""},
                               {"In his back", "In his beak", "In his tail", "In his wing"},
                               {"", ""}};
  const QuestionEntry motto = {"THE GUILD",
                               {"Complete the motto: \"We remember the ______.\"", ""},
                               {"way", "lamps", "names", "drowned"},
                               {"He adds: \"Four hundred bridges\".", ""}};
  const struct {
    const char* text;
    std::vector<std::string> missing;
  } cases[] = {
      {"He is wound by a key in his back: \xE2\x80\x9CStreets have names!\xE2\x80\x9D The motto: "
       "\"We remember the WAY.\" 400 bridges.",
       {}},
      {"He is wound by a key in his tail. \"Streets have names!\" We remember the way. 400 bridges",
       {"entry 1: In his back"}},
      {"A key in his back. Streets have no names. We remember the way. Four hundred bridges.",
       {"entry 1: Streets have names!"}},
      {"A key in his back. Streets have names! We remember the day. 400 bridges.",
       {"entry 2: way", "entry 2: We remember the way."}},
      {"A key in his back. Streets have names! We remember the way. 40 bridges.",
       {"entry 2: Four hundred bridges"}},
      // Across a word's edge is no match: "way" is not in "wayward".
      {"A key in his back. Streets have names! We remember the wayward. 400 bridges.",
       {"entry 2: way", "entry 2: We remember the way."}},
  };
  for (const auto& c : cases) EXPECT_EQ(missingFacts({heron, motto}, c.text), c.missing) << c.text;
}

TEST(BuiltCompanion, LeavesTheAuthorsRulesOut) {
  const std::string html = pageText(slurp(ZARN_COMPANION_HTML));
  const std::string man = manText(ZARN_COMPANION_MAN);
  ASSERT_FALSE(man.empty());
  const std::vector<std::string> page = comparableWords(html);
  const std::vector<std::string> manual = comparableWords(man);
  // Every sentence of the rules (their bullets and paragraphs, cut at full
  // stops), and the note at the top of the guide.
  std::string rules = slurp(std::string(ZARN_SOURCE_DIR) + "/src/bank/WRITING.md");
  ASSERT_FALSE(rules.empty());
  const std::string guide = slurp(std::string(ZARN_SOURCE_DIR) + "/src/bank/SERIES.md");
  const std::size_t note = guide.find("<!--");
  ASSERT_NE(note, std::string::npos);
  rules += '\n' + guide.substr(note + 4, guide.find("-->") - note - 4);
  int sentences = 0;
  const std::regex end_of_sentence(R"([.:;]\s|\n\n|\n- )");
  for (std::sregex_token_iterator it(rules.begin(), rules.end(), end_of_sentence, -1), end;
       it != end; ++it) {
    const std::string sentence = *it;
    if (comparableWords(sentence).size() < 5) continue;  // too short to tell
    ++sentences;
    EXPECT_FALSE(contains(page, sentence)) << "the page holds: " << sentence;
    EXPECT_FALSE(contains(manual, sentence)) << "the manual page holds: " << sentence;
  }
  EXPECT_GT(sentences, 10);
  for (const char* word : {"questions.txt", "WRITING.md", "underscores"}) {
    EXPECT_EQ(html.find(word), std::string::npos) << word;
    EXPECT_EQ(man.find(word), std::string::npos) << word;
  }
}

TEST(BuiltCompanion, HasAnEntryForEveryStoryAndCharacter) {
  const std::string html = slurp(ZARN_COMPANION_HTML);
  for (int n = 1; n <= 30; ++n)
    EXPECT_NE(html.find("<h4 id=\"story-" + std::to_string(n) + "\">"), std::string::npos) << n;
  for (const char* id : {"vessa-orlaine", "pellam", "tam-sorrow", "a-lantern-for-midwinter",
                         "lamplight-returning", "the-toy", "the-fan-club", "season-6"})
    EXPECT_NE(html.find(std::string(" id=\"") + id + "\""), std::string::npos) << id;
}

TEST(BuiltCompanion, TheManualPageIsCleanForMan) {
  // As lintian asks man for its warnings.
  int status = 0;
  const std::string warnings =
      commandOutput("LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z " +
                        quoted(ZARN_COMPANION_MAN) + " 2>&1 >/dev/null",
                    &status);
  EXPECT_EQ(status, 0) << "man (man-db, from tools/deps' test group) could not read the page";
  EXPECT_EQ(warnings, "");
  const std::string man = manText(ZARN_COMPANION_MAN);
  EXPECT_NE(man.find("zarnovelle-companion - the Zarnovelle Companion"), std::string::npos) << man;
}

}  // namespace
}  // namespace zarn
