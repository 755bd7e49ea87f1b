#include "scores/high_score_table.h"

#include <utility>
#include <vector>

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

std::string rowNote(const HighScoreEntry& row) {
  return row.name + "\r\n" + formatNumber(row.score) + "\r\n";
}

std::optional<HighScoreEntry> rowOfNote(std::string_view note) {
  const size_t end = note.find("\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  std::optional<float> score = parseNumber(note.substr(end + 2));
  if (!score) return std::nullopt;
  return HighScoreEntry{std::string(note.substr(0, end)), *score};
}

bool insertNotedRows(Console& console, HighScoreTable& table, const std::string& file) {
  const std::vector<std::string> notes = console.takeNotes(file);
  for (const std::string& note : notes) {
    if (std::optional<HighScoreEntry> row = rowOfNote(note)) {
      insertHighScore(table, std::move(row->name), row->score);
    }
  }
  return !notes.empty();
}

void takeInNotedRows(Console& console, const std::string& file) {
  if (console.takeNotes(file).empty()) return;
  createHighScoreFileIfMissing(console, file);
  console.lockFile(file);
  HighScoreTable table = readHighScoreFile(console, file);
  // Another program may have taken them in while this one waited.
  if (insertNotedRows(console, table, file)) saveHighScoreFile(console, table, file);
  console.unlockFile();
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
