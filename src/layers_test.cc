// The source folders stand in layers: a file includes from its own folder and
// from folders of lower layers only, so no two folders lean on each other and
// each can be read knowing only what lies below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn {
namespace {

// Lowest first. Folders of one layer do not include each other either.
const std::vector<std::vector<std::string>> kLayers = {
    {"console"},           // the Console and the platforms under it
    {"bank"},              // the question bank
    {"app"},               // the records every screen works on, the helpers they share
    {"errors", "scores"},  // screens
    {"game"},              // a game ends on the results screen
    {"shell"},             // entry, start-up, title and the menu loop
    {"testing"},           // the test kit: rigs over every screen
};

// The test kit stands above every layer, and a folder's tests include from it.
const std::string kTestKit = "testing";

int layerOf(const std::string& folder) {
  for (size_t i = 0; i < kLayers.size(); ++i) {
    for (const std::string& f : kLayers[i]) {
      if (f == folder) return static_cast<int>(i);
    }
  }
  return -1;
}

// Why a file in `from` may not include from `to`, or "" when it may. A test
// file (`is_test`) may include from the test kit as well.
std::string includeFault(const std::string& from, const std::string& to, bool is_test = false) {
  if (layerOf(from) < 0) return "folder " + from + " stands in no layer";
  if (layerOf(to) < 0) return "folder " + to + " stands in no layer";
  if (from == to || layerOf(to) < layerOf(from)) return "";
  if (is_test && to == kTestKit) return "";
  return from + " includes from " + to + ", which is not below it";
}

// The folder of each `#include "folder/..."` line of `path`.
std::vector<std::string> includedFolders(const std::filesystem::path& path) {
  std::vector<std::string> folders;
  std::ifstream in(path);
  const std::string prefix = "#include \"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    const size_t slash = line.find('/', prefix.size());
    if (slash != std::string::npos)
      folders.push_back(line.substr(prefix.size(), slash - prefix.size()));
  }
  return folders;
}

TEST(LayersTest, AFolderIncludesFromItselfAndFromLowerLayersOnly) {
  struct Case {
    const char* from;
    const char* to;
    bool allowed;
    bool is_test = false;
  };
  const Case cases[] = {
      {"game", "game", true},
      {"game", "app", true},
      {"shell", "console", true},
      {"game", "scores", true},
      {"app", "game", false},
      {"scores", "game", false},
      {"console", "app", false},
      {"errors", "scores", false},
      {"scores", "errors", false},
      {"tools", "console", false},
      {"game", "widgets", false},
      {"game", "testing", false},
      {"game", "testing", true, true},
      {"testing", "shell", true},
      {"console", "testing", true, true},
      {"console", "testing", false},
      {"shell", "testing", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(includeFault(c.from, c.to, c.is_test).empty(), c.allowed)
        << c.from << " -> " << c.to << (c.is_test ? " (a test)" : "");
  }
}

TEST(LayersTest, NoSourceFileIncludesFromAFolderAboveItsOwn) {
  const std::filesystem::path src = std::filesystem::path(ZARN_SOURCE_DIR) / "src";
  int includes_seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::filesystem::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cc")) {
      continue;
    }
    const std::filesystem::path relative = path.lexically_relative(src);
    if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) {
      continue;  // a file at the top of src/, like this one, stands above every layer
    }
    const std::string folder = relative.begin()->string();
    for (const std::string& to : includedFolders(path)) {
      ++includes_seen;
      const bool is_test = path.stem().string().ends_with("_test");
      EXPECT_EQ(includeFault(folder, to, is_test), "") << relative.string();
    }
  }
  // A wrong source path would find nothing and pass for nothing.
  EXPECT_GT(includes_seen, 0);
}

}  // namespace
}  // namespace zarn
