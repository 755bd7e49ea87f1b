// What the game's end-to-end tests share: a working folder of its own for
// each run, filled from the ready game folder, and reading cells of a
// captured screen as text. (The names of the folder's files, dataFiles(),
// are the test kit's, testing/data_files_test_support.h.)
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/cp437.h"
#include "tmux_harness.h"

namespace zarn::e2e {

// The game as the build made it.
inline const std::string kProgram = std::string(ZARN_GAME_DIR) + "/zarnovelle";

// A temporary folder holding copies of the named files of the game folder;
// removed afterwards.
class RunFolder {
 public:
  explicit RunFolder(const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "zarn-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    for (const std::string& name : names) {
      fs::copy_file(fs::path(ZARN_GAME_DIR) / name, fs::path(path_) / name);
    }
  }
  ~RunFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  TmuxOptions options() const {
    TmuxOptions options;
    options.working_dir = path_;
    return options;
  }
  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream(std::filesystem::path(path_) / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

// `count` cells of a row from `col`, as UTF-8: the test kit's cellsAt for a
// screen captured from a terminal.
inline std::string cellsAt(const TermScreen& screen, int row, int col, int count) {
  std::string out;
  for (int c = col; c < col + count; ++c) appendUtf8(out, screen.at(row, c).ch);
  return out;
}

}  // namespace zarn::e2e
