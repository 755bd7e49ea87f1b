// The series guide (src/bank/SERIES.md) as blocks: the small part of
// Markdown it is written in, read strictly so that a slip in the guide stops
// the build rather than reaching players garbled.
//
//   # Title, ## Section, ### Subsection   headings (one to four #)
//   text lines                            a paragraph, up to an empty line
//   - item                                a list; an item's further lines
//                                         are indented
//   | a | b |                             a table: a header row, a row of
//   |---|---|                             dashes, then rows with as many
//   | 1 | 2 |                             cells as the header
//   <!-- ... -->                          a comment, for the guide's
//                                         authors; left out (it may run
//                                         over several lines)
//
// Text keeps its inline marks (*emphasis*, **strong**, `code`, "quotes"):
// the renderers in companion.h turn them into their format. A block's lines
// are joined with single blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen_source.h"

namespace zarn {

struct GuideBlock {
  enum class Kind { Heading, Paragraph, List, Table };
  Kind kind = Kind::Paragraph;
  int level = 0;                               // kHeading: the number of #
  std::string text;                            // kHeading, kParagraph
  std::vector<std::string> items;              // kList
  std::vector<std::vector<std::string>> rows;  // kTable: the header row first
  int line = 0;                                // where the block starts, 1-based
};

// Reads the guide's `text` (from `file`, named in errors). Returns false and
// fills *error on the first fault: a comment never closed, a table without
// its row of dashes or with a row of another width, an empty cell, a heading
// without text, a list item's further line that is not indented.
bool readGuide(std::string_view text, std::string_view file, std::vector<GuideBlock>* blocks,
               SourceError* error);

}  // namespace zarn
