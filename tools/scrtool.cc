// scrtool: makes, shows and unmakes the game's screen images, and builds its
// other data files. See screen_source.h for the source format.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "data_files.h"
#include "screen_render.h"
#include "screen_source.h"

namespace zarn {
namespace {

constexpr const char* kUsage =
    "usage: scrtool build SOURCE OUT.scr      compile a readable source into a screen image\n"
    "       scrtool text FILE.scr [OUT]       turn an image back into its source (stdout)\n"
    "       scrtool show FILE.scr             draw an image in this terminal\n"
    "       scrtool html FILE.scr OUT.html    write a page that shows the image\n"
    "       scrtool scores SOURCE OUT         build the high-score table file\n"
    "       scrtool lines SOURCE OUT          build a text file: code page 437, CR LF\n";

// Reads in binary so that CR bytes and code page 437 bytes arrive unchanged. It prints its own
// message on failure, so callers just return. An empty file counts as read and gives an empty
// string.
bool readWhole(const std::string& name, std::string* contents) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    std::cerr << "scrtool: cannot read " << name << "\n";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    std::cerr << "scrtool: cannot read " << name << "\n";
    return false;
  }
  *contents = buffer.str();
  return true;
}

// Writes beside `name` and renames into place, so a failed build never
// leaves half a file for the next build to take as up to date.
bool writeWhole(const std::string& name, std::string_view contents) {
  // The process id keeps two runs at the same time from sharing a temporary file. Staying in the
  // target's directory matters because rename cannot move a file to another file system.
  const std::string temp = name + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing before the test flushes the buffered bytes, so a full disk shows up in the stream
    // state. A failed open is caught by the same test, because the stream stays failed.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      std::cerr << "scrtool: cannot write " << name << "\n";
      return false;
    }
  }
  if (std::rename(temp.c_str(), name.c_str()) != 0) {
    std::remove(temp.c_str());
    std::cerr << "scrtool: cannot write " << name << "\n";
    return false;
  }
  return true;
}

// An image that covers part of the screen is still usable, so it draws a warning and not a
// failure. Messages go to stderr, which keeps them out of a source or picture sent to stdout.
bool loadImage(const std::string& name, ScreenCells* cells) {
  std::string bytes;
  if (!readWhole(name, &bytes)) return false;
  std::string error;
  bool partial = false;
  if (!decodeScreenImage(bytes, cells, &error, &partial)) {
    std::cerr << "scrtool: " << name << " " << error << "\n";
    return false;
  }
  if (partial) {
    std::cerr << "scrtool: warning: " << name
              << " does not cover the whole screen; the rest is shown blank\n";
  }
  return true;
}

// Parses completely before it writes, so a faulty source leaves an existing output file as it was.
// The result is the exit status of the program.
int build(const std::string& source_name, const std::string& out_name) {
  std::string text;
  if (!readWhole(source_name, &text)) return 1;
  ScreenCells cells;
  SourceError error;
  if (!parseScreenSource(text, source_name, &cells, &error)) {
    std::cerr << error.describe() << "\n";
    return 1;
  }
  return writeWhole(out_name, encodeScreenImage(cells)) ? 0 : 1;
}

int text(const std::string& image_name, const char* out_name) {
  ScreenCells cells;
  if (!loadImage(image_name, &cells)) return 1;
  bool lossy = false;
  std::string source = formatScreenSource(cells, &lossy);
  if (lossy) {
    std::cerr << "scrtool: warning: " << image_name
              << " holds bytes 0 or 255, written as spaces (byte 32)\n";
  }
  if (out_name) return writeWhole(out_name, source) ? 0 : 1;
  std::cout << source;
  // Flushing here lets a failed write to stdout, such as a full disk, turn into exit status 1.
  return std::cout.flush() ? 0 : 1;
}

int show(const std::string& image_name) {
  ScreenCells cells;
  if (!loadImage(image_name, &cells)) return 1;
  std::cout << renderAnsi(cells);
  return std::cout.flush() ? 0 : 1;
}

int html(const std::string& image_name, const std::string& out_name) {
  ScreenCells cells;
  if (!loadImage(image_name, &cells)) return 1;
  // Keeps what follows the last slash: game/001.scr gives 001.scr. Without a slash, npos + 1 wraps
  // to 0 and the whole name stays.
  std::string title = image_name.substr(image_name.find_last_of('/') + 1);
  return writeWhole(out_name, renderHtml(cells, title)) ? 0 : 1;
}

// Shared path for the data files that are not screens. The builder takes the text, the source name
// for its errors, and the places for the bytes and the error; when it returns false, nothing is
// written.
template <typename Builder>
int dataFile(const std::string& source_name, const std::string& out_name, Builder builder) {
  std::string text;
  if (!readWhole(source_name, &text)) return 1;
  std::string bytes;
  SourceError error;
  if (!builder(text, source_name, &bytes, &error)) {
    std::cerr << error.describe() << "\n";
    return 1;
  }
  return writeWhole(out_name, bytes) ? 0 : 1;
}

// argc counts the program name, so two operands make 4. A known command with the wrong number of
// operands matches no line and ends at the usage text with status 2, apart from status 1 for work
// that failed.
int run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "build" && argc == 4) return build(argv[2], argv[3]);
  if (command == "text" && (argc == 3 || argc == 4)) {
    return text(argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if (command == "show" && argc == 3) return show(argv[2]);
  if (command == "html" && argc == 4) return html(argv[2], argv[3]);
  if (command == "scores" && argc == 4) return dataFile(argv[2], argv[3], buildHighScoreFile);
  if (command == "lines" && argc == 4) return dataFile(argv[2], argv[3], buildTextFile);
  if (command == "help" || command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}

}  // namespace
}  // namespace zarn

int main(int argc, char** argv) { return zarn::run(argc, argv); }
