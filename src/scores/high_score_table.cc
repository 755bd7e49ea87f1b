#include "scores/high_score_table.h"

#include <utility>

#include "console/console.h"
#include "console/number_format.h"

namespace zarn {

std::string highScoreFileName(std::string_view pack_id, Pace pace) {
  if (pack_id.empty() && pace.isPc()) return kHighScoreFile;
  std::string name = pack_id.empty() ? "highscor" : "pack-" + std::string(pack_id);
  if (!pace.isPc()) name += pace.untimed() ? ".untimed" : ".pace" + paceName(pace);
  return name + ".sys";
}

std::string tableFileOf(const App& app) { return highScoreFileName(app.pack_id, app.pace); }

HighScoreTable readHighScoreFile(Console& console, const std::string& file) {
  HighScoreTable table;
  if (file == kHighScoreFile) {
    console.openInput(file);
  } else if (!console.openInputIfExists(file)) {
    return table;  // ten empty rows scoring 0
  }
  for (HighScoreEntry& row : table.rows) {
    row.name = console.readText(kKeptNameLength);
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

void saveHighScoreFile(Console& console, const HighScoreTable& table, const std::string& file) {
  // The console collects the lines and replaces the file at closeFiles
  // (temporary file beside it, synced, renamed over it), so there is no
  // moment at which the old table is gone and the new one not yet whole.
  console.openOutput(file);
  for (const HighScoreEntry& row : table.rows) {
    console.writeLine(row.name);
    console.writeNumberLine(row.score);
  }
  console.closeFiles();
}

void createHighScoreFileIfMissing(Console& console, const std::string& file) {
  if (file == kHighScoreFile) return;
  std::string empty;
  for (const HighScoreEntry& row : HighScoreTable{}.rows)
    empty += row.name + "\r\n" + formatNumber(row.score) + "\r\n";
  console.createFile(file, empty);
}

}  // namespace zarn
