// companiontool: makes the Zarnovelle Companion, as an HTML page and a
// manual page, from the series guide (see companion.h).
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "companion.h"
#include "series_guide.h"

namespace zarn {
namespace {

constexpr const char* kUsage =
    "usage: companiontool GUIDE.md OUT.html OUT.6 [--version V] [--date D] [--html-path P]\n"
    "  V names the game's version, D the manual page's date, P where the HTML page is\n"
    "  installed (the manual page names it)\n";

bool readWhole(const std::string& name, std::string* contents) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (!in || in.bad()) {
    std::cerr << "companiontool: cannot read " << name << "\n";
    return false;
  }
  *contents = buffer.str();
  return true;
}

// Writes beside `name` and renames into place, so a failed build never
// leaves half a file for the next build to take as up to date.
bool writeWhole(const std::string& name, std::string_view contents) {
  const std::string temp = name + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      std::cerr << "companiontool: cannot write " << name << "\n";
      return false;
    }
  }
  if (std::rename(temp.c_str(), name.c_str()) != 0) {
    std::remove(temp.c_str());
    std::cerr << "companiontool: cannot write " << name << "\n";
    return false;
  }
  return true;
}

int run(int argc, char** argv) {
  std::vector<std::string> files;
  CompanionEdition edition{"", "", "companion.html"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* value = arg == "--version"     ? &edition.version
                         : arg == "--date"      ? &edition.date
                         : arg == "--html-path" ? &edition.html_path
                                                : nullptr;
    if (value != nullptr && i + 1 < argc) {
      *value = argv[++i];
    } else if (value == nullptr && !arg.starts_with("--")) {
      files.push_back(arg);
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (files.size() != 3) {
    std::cerr << kUsage;
    return 2;
  }
  std::string text;
  if (!readWhole(files[0], &text)) return 1;
  std::vector<GuideBlock> blocks;
  Companion companion;
  SourceError error;
  if (!readGuide(text, files[0], &blocks, &error) ||
      !buildCompanion(blocks, files[0], &companion, &error)) {
    std::cerr << error.describe() << "\n";
    return 1;
  }
  return writeWhole(files[1], companionHtml(companion, edition)) &&
                 writeWhole(files[2], companionManPage(companion, edition))
             ? 0
             : 1;
}

}  // namespace
}  // namespace zarn

int main(int argc, char** argv) { return zarn::run(argc, argv); }
