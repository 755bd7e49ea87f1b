// A file the player opens in the web page, as the pack it is or becomes: a
// pack, or a spreadsheet's CSV or an Open Trivia DB response made a pack by
// the importers (as `zarnovelle-pack import` makes one), then checked as the
// game checks every pack before it plays it. The page shows what this finds
// and decides nothing itself, so the rules are the bank's alone. The web
// main (main_web.cc) calls it for a file handed over and for a kept pack at
// each start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/pack_check.h"

namespace zarn {

// What a file is taken for, by its name alone: a name ending in ".csv" is a
// spreadsheet's CSV, one ending in ".json" an Open Trivia DB response (the
// case of the ending does not matter), any other a pack.
enum class OpenedKind { Pack, Csv, OpenTriviaDb };
OpenedKind openedKindOf(std::string_view file_name);
const char* openedKindName(OpenedKind kind);  // "pack", "csv" or "opentdb"

// The most bytes a file of its kind is read for (16 MiB): a bigger one is
// refused by its size alone, before a byte of it is read.
size_t mostBytesToOpen(std::string_view file_name);

struct OpenedPack {
  OpenedKind kind = OpenedKind::Pack;
  // The name the pack's own findings are given: the file's, or for an import
  // the name the pack it made would have, its ending ".txt" ("quiz.csv" ->
  // "quiz.txt"), since the places are in that text.
  std::string pack_name;
  // The bank and the check's findings; the bank only as far as it was read
  // when the pack is not playable.
  CheckedPack checked;
  // For an import that made any questions: the pack it made, in the format
  // (writePack), which the places of the check's findings point into. Empty
  // for a pack.
  std::string imported_text;
  // Every finding as a compiler writes it ("quiz.csv:12:3: warning: ...",
  // "quiz.txt:31:4: error: ... [width]"): the import's first, named by the
  // file, then the check's, named by pack_name. Printable UTF-8.
  std::vector<std::string> findings;
  int errors = 0;    // of both
  int warnings = 0;  // of both; an import's notes are listed, not counted
  // One sentence on the whole: the pack's title and size when it can be
  // played, otherwise why not (the errors counted, no question imported,
  // the file too big). Printable UTF-8, the file named as given.
  std::string summary;

  // No errors and at least one entry: the game can play it.
  bool playable() const { return errors == 0 && checked.bank.size() > 0; }
};

// Opens `bytes`, the contents of the file `file_name` (the name without its
// folders, as the player's file had it). Never throws on any bytes;
// bounded as the pack check and the importers are.
OpenedPack openPack(std::string_view bytes, std::string_view file_name);

// When a file of `size` bytes is more than mostBytesToOpen allows: the
// refusal, without a byte read (no findings, one error, the summary saying
// so). nullopt when the file may be read.
std::optional<OpenedPack> refuseBySize(std::string_view file_name, uint64_t size);

}  // namespace zarn
