// The pack format: a bank as UTF-8 text, its header first, then its
// entries as blocks of tagged lines (docs/pack-format.md describes it in
// full). One parser reads every bank the game plays, the built-in one
// included; one writer gives the canonical text back.
//
//   title: Fog and Light
//   author: Ada Quill
//   licence: CC BY 4.0
//   id: fog-and-light
//
//   H: THE SEA
//   Q: What is fog made of?
//   A: Tiny drops of water
//   A: Smoke
//   A: Dust
//   A: Ice crystals only
//   E: Fog is a cloud that touches the ground.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bank/finding.h"
#include "bank/question_bank.h"

namespace zarn {

// Bounds on what is read at all: a pack over 16 MiB, or a line over 64 KiB,
// is refused before a word of it is taken.
inline constexpr size_t kMostPackBytes = size_t{16} << 20;
inline constexpr size_t kLongestPackLine = size_t{64} << 10;

// How long each header field may be, in characters. The title is shown on
// the main menu, so it is in the screen's repertoire and fits a row there.
inline constexpr size_t kTitleWidth = 60;
inline constexpr size_t kIdWidth = 48;
inline constexpr size_t kPersonWidth = 100;  // author and licence
inline constexpr size_t kDescriptionWidth = 300;
inline constexpr size_t kLanguageWidth = 35;

// The header's fields, in the order the writer gives them.
enum class HeaderField { Title, Author, Licence, Id, Description, Language };
inline constexpr size_t kHeaderFieldCount = 6;
std::string_view headerFieldName(HeaderField field);

// Where a text stands in the pack: its line and the column of its first
// character (a text after "A: " starts in column 4). Line 0: nowhere.
struct TextPlace {
  int line = 0;
  int column = 0;
};

struct EntryPlaces {
  TextPlace heading;
  std::array<TextPlace, 2> question_lines;
  std::array<TextPlace, 4> answers;
  std::array<TextPlace, 2> explanation_lines;
};

struct PackPlaces {
  std::array<TextPlace, kHeaderFieldCount> header;  // by HeaderField
  std::vector<EntryPlaces> entries;                 // one for each entry of the bank
  int last_line = 1;                                // for what is missing at the end
};

struct ParsedPack {
  // Every whole entry read (one with a text in error included, its bad
  // characters as '?'), and the header as far as it was read.
  QuestionBank bank;
  PackPlaces places;
  // What the text itself shows: its errors, and the warnings about a single
  // text (spacing, a heading's case). The rules over the whole bank are
  // checkPack's (pack_check.h).
  Findings findings;
};

// Reads a pack. Never fails and never throws on any bytes: whatever is
// wrong is a finding. A byte-order mark at the start is passed over; lines
// end in LF or CR LF.
ParsedPack parsePack(std::string_view text);

// The canonical text of `bank`: the header (empty optional fields left
// out), a blank line, then every entry with a blank line between two, LF
// line ends, the texts in UTF-8. A bank that parsePack read without errors
// reads back the same, and is written again byte for byte. When `places`
// is given, it is set to where each text stands in the result, so that the
// rules can point into a bank that never was text.
std::string writePack(const QuestionBank& bank, PackPlaces* places = nullptr);

}  // namespace zarn
