// The high-score table: any bytes as "highscor.sys", read, a row inserted,
// saved and read back. What was saved reads back as the same table, and
// saving that again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/error_codes.h"
#include "console/headless/headless_platform.h"
#include "console/headless/memory_file_system.h"
#include "console/number_format.h"
#include "scores/high_score_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarn::HeadlessPlatform platform;
  zarn::MemoryFileSystem files;
  files.files[zarn::kHighScoreFile] = std::string(reinterpret_cast<const char*>(data), size);
  zarn::Console console(platform, files);
  zarn::HighScoreTable table;
  try {
    table = zarn::readHighScoreFile(console);
  } catch (const zarn::ConsoleError& e) {
    if (e.code != zarn::kInputPastEnd) std::abort();
    return 0;
  }
  // A score from the bytes themselves, so every rank gets its turn.
  const float score = table.rows[size % zarn::kHighScoreRows].score + 1;
  zarn::insertHighScore(table, "Fuzz", score);
  zarn::saveHighScoreFile(console, table);
  const std::string saved = files.files[zarn::kHighScoreFile];

  const zarn::HighScoreTable back = zarn::readHighScoreFile(console);
  for (int r = 0; r < zarn::kHighScoreRows; ++r) {
    const auto& a = table.rows[r];
    const auto& b = back.rows[r];
    // A name keeps its bytes except the leading spaces, which reading drops.
    if (b.name != a.name.substr(std::min(a.name.find_first_not_of(' '), a.name.size()))) {
      std::abort();
    }
    if (zarn::formatNumber(b.score) != zarn::formatNumber(a.score)) std::abort();
    if (zarn::formatNumber(b.score).find("Inf") != std::string::npos) std::abort();
  }
  zarn::saveHighScoreFile(console, back);
  if (files.files[zarn::kHighScoreFile] != saved) std::abort();
  return 0;
}
