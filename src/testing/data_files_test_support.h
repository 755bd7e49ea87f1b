// The game's data files as the suites make and read them: the set a run
// reads, in memory; table files in the one form the program writes; the
// names of the ready game folder's files; and whole files off the disk.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/data_files.h"
#include "console/headless/memory_file_system.h"
#include "console/screen.h"

namespace zarn {

// --- Screen images ---------------------------------------------------------------

// A full-screen image file: the header (marker, segment, offset 0, length
// 4000) and every cell `ch` in `attr`.
inline std::string screenImageFile(unsigned char ch, unsigned char attr) {
  std::string data{'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  for (int i = 0; i < kRows * kCols; ++i) {
    data += static_cast<char>(ch);
    data += static_cast<char>(attr);
  }
  return data;
}

// The images of the test files, told apart by their character.
inline constexpr unsigned char kColorTitle = 'C';
inline constexpr unsigned char kMonoTitle = 'M';
inline constexpr unsigned char kInstructions = 'I';

// --- Table files -----------------------------------------------------------------

struct TableRow {
  std::string name;
  float score;
};

// A whole number as the program shows and writes it: " 53 ", "-7 ".
inline std::string numberText(float x) {
  const long n = static_cast<long>(x);
  return (n < 0 ? "-" + std::to_string(-n) : " " + std::to_string(n)) + " ";
}

// A table file in the one form the program writes.
inline std::string tableFile(const std::vector<TableRow>& rows) {
  std::string text;
  for (const TableRow& row : rows) text += row.name + "\r\n" + numberText(row.score) + "\r\n";
  return text;
}

// "Row 1" to "Row 10" with 1000, 900, ..., 100.
inline std::vector<TableRow> standardRows() {
  std::vector<TableRow> rows;
  for (int r = 1; r <= 10; ++r) rows.push_back({"Row " + std::to_string(r), 1100.0f - 100 * r});
  return rows;
}

// A high-score file no game can beat (the best game scores 10000), so the
// results screen never asks for a name.
inline std::string unbeatableHighScores() {
  std::string text;
  for (int row = 1; row <= 10; ++row) {
    text += "Row " + std::to_string(row) + "\r\n";
    text += " " + std::to_string(20000 - row) + " \r\n";
  }
  return text;
}

// --- The set a run reads -------------------------------------------------------------

// Everything a run reads, with `monitor` as the display-mode file: the
// images told apart by their character, "ROW1" to "ROW10" with 1000 to 100.
inline void addGameFiles(MemoryFileSystem& fs, std::string monitor = "1\r\n") {
  fs.files[kDisplayModeFile] = std::move(monitor);
  fs.files[kColorTitleImage] = screenImageFile(kColorTitle, 0x1E);
  fs.files[kMonoTitleImage] = screenImageFile(kMonoTitle, 0x07);
  fs.files[kInstructionsImage] = screenImageFile(kInstructions, 0x2F);
  std::string table;
  for (int r = 1; r <= 10; ++r) {
    table += "ROW" + std::to_string(r) + "\r\n " + std::to_string(1100 - 100 * r) + " \r\n";
  }
  fs.files[kHighScoreFile] = table;
}

// The names of every file of a ready game folder, or of all but one.
inline std::vector<std::string> dataFiles(std::string_view left_out = "") {
  std::vector<std::string> names;
  for (const char* name : kDataFiles) {
    if (name != left_out) names.emplace_back(name);
  }
  return names;
}

// --- Files on the disk --------------------------------------------------------------

// The whole of the file at `path`, or "" when it cannot be read.
inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace zarn
