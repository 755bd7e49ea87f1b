#include "scores/high_score_table.h"

#include <utility>

#include "console/console.h"

namespace zarn {

std::string highScoreFileName(std::string_view pack_id, Pace pace) {
  if (pack_id.empty() && pace.isPc()) return kHighScoreFile;
  std::string name = pack_id.empty() ? "highscor" : "pack-" + std::string(pack_id);
  if (!pace.isPc()) name += pace.untimed() ? ".untimed" : ".pace" + paceName(pace);
  return name + ".sys";
}

HighScoreTable readHighScoreFile(Console& console) {
  HighScoreTable table;
  console.openInput(kHighScoreFile);
  for (HighScoreEntry& row : table.rows) {
    row.name = console.readText(kLongestTextLine);
    row.score = console.readNumber().value_or(0);
  }
  console.closeFiles();
  return table;
}

void insertHighScore(HighScoreTable& table, std::string name, float score) {
  auto& rows = table.rows;
  size_t k = 0;
  while (k < rows.size() && !(rows[k].score < score)) ++k;
  if (k == rows.size()) return;
  for (size_t r = rows.size() - 1; r > k; --r) rows[r] = std::move(rows[r - 1]);
  rows[k] = HighScoreEntry{std::move(name), score};
}

void saveHighScoreFile(Console& console, const HighScoreTable& table) {
  // The console collects the lines and replaces the file at closeFiles
  // (temporary file beside it, synced, renamed over it), so there is no
  // moment at which the old table is gone and the new one not yet whole.
  console.openOutput(kHighScoreFile);
  for (const HighScoreEntry& row : table.rows) {
    console.writeLine(row.name);
    console.writeNumberLine(row.score);
  }
  console.closeFiles();
}

}  // namespace zarn
