// The Zarnovelle Companion: the players' guide to the series, made from the
// series guide (series_guide.h) at build time, so that the guide stays the
// one source of every fact the bank asks. It is written twice: as one
// self-contained HTML page and as a manual page, zarnovelle-companion(6).
//
// The guide's shape becomes a reader's: its title is replaced by the
// companion's, the text before its first section opens the page, and each
// section keeps its heading. Two tables become sections of entries, known by
// their header rows:
//
//   | # | Title | Season | Year | Parts | Writer | What happens |
//       a table of the stories at a glance, then a subsection per season
//       (in order of first appearance) with an entry per story: its title,
//       a line of its number, season, year, writer and parts, and what
//       happens;
//   | Character | Who they are | Played by | Years |
//       a table of the cast at a glance, then an entry per character: the
//       name, a line of who played them and when ("-" for nobody), and who
//       they are.
//
// A list whose every item reads `"Title" (facts): text` becomes an entry per
// item (the specials); any other list or table stays one. The at-a-glance
// tables only point at the entries, which tell everything they hold, so the
// manual page, which has no links, leaves them out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen_source.h"
#include "series_guide.h"

namespace zarn {

// A table cell; `link` is the id of a heading of the page, or empty.
struct CompanionCell {
  std::string text;
  std::string link;
};

struct CompanionBlock {
  enum class Kind { Heading, Paragraph, List, Table, Entry };
  Kind kind = Kind::Paragraph;
  int level = 2;                    // kHeading, kEntry: the heading's level, 2 to 6
  std::string id;                   // kHeading, kEntry: unique in the page
  std::string text;                 // kHeading and kEntry: the title; kParagraph: the text
  std::string note;                 // kEntry: the line of facts under the title
  std::string body;                 // kEntry
  std::vector<std::string> items;   // kList
  std::string caption;              // kTable
  std::vector<std::string> header;  // kTable
  std::vector<std::vector<CompanionCell>> rows;  // kTable
  int row_header = 0;                            // kTable: the column whose cells name their row
  bool overview = false;                         // kTable: only points at entries
};

// Text of every kind keeps the guide's inline marks (*em*, **strong**,
// `code`, straight quotes); each writer renders them.
struct Companion {
  std::vector<CompanionBlock> blocks;
};

// What the guide's blocks do not say: the game's version, the manual page's
// date, and where the HTML page is installed (named in the manual page; may
// be a placeholder that installing replaces).
struct CompanionEdition {
  std::string version;
  std::string date;
  std::string html_path;
};

// Builds the companion from the guide's blocks (read from `file`). Returns
// false and fills *error when a known table has a story number, season or
// count of parts that is not a whole number, or the guide has no section.
bool buildCompanion(const std::vector<GuideBlock>& guide, std::string_view file,
                    Companion* companion, SourceError* error);

// The page: valid HTML5 with its own style and nothing from outside, the
// language set, a skip link, a banner, a table of contents (the sections and
// their subsections) in a navigation landmark, the guide in the main
// landmark and a footer; tables with captions and header cells.
std::string companionHtml(const Companion& companion, const CompanionEdition& edition);

// The manual page in the man macros: NAME, DESCRIPTION (the opening text
// and where the HTML page is), a section per guide section, SEE ALSO.
std::string companionManPage(const Companion& companion, const CompanionEdition& edition);

// The text with the guide's typography: straight double quotes become
// opening and closing ones, apostrophes right single quotes, a hyphen between
// two digits an en dash. UTF-8 in and out.
std::string typeset(std::string_view text);

}  // namespace zarn
