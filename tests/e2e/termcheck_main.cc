// termcheck: draws through the real Console on the terminal platform what a
// player's terminal must show right (every glyph, every colour pair,
// blinking cells, the bottom right corner) and prints the code of every key
// it receives, for the end-to-end tests. Layout: termcheck_layout.h.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/file_system.h"
#include "console/terminal/terminal_platform.h"
#include "termcheck_layout.h"

namespace zarn::termcheck {
namespace {

// Two cells cannot be printed: byte 29 moves the cursor, and a print into
// the bottom right corner scrolls the screen. Their glyphs come from screen
// images of one cell each, the only files this program reads.
constexpr char kCell29Image[] = "cell29.scr";
constexpr char kCornerImage[] = "corner.scr";

std::string oneCellImage(int row, int col, unsigned char ch, unsigned char attr) {
  int offset = ((row - 1) * kCols + (col - 1)) * 2;
  return {'\xFD',
          0,
          0,
          static_cast<char>(offset & 0xFF),
          static_cast<char>(offset >> 8),
          2,
          0,
          static_cast<char>(ch),
          static_cast<char>(attr)};
}

class ImageFileSystem : public FileSystem {
 public:
  int readFile(const std::string& name, size_t offset, size_t limit,
               std::string* contents) override {
    std::string image;
    if (name == kCell29Image) {
      image = oneCellImage(kGlyphRow + 29 / kGlyphsPerRow, 1 + 29 % kGlyphsPerRow, 29,
                           kGlyphBg << 4 | kGlyphFg);
    } else if (name == kCornerImage) {
      image = oneCellImage(kBottomRow, kCols, 0xBC, kBottomBg << 4 | kBottomFg);
    } else {
      return ENOENT;
    }
    *contents = offset < image.size() ? image.substr(offset, limit) : std::string();
    return 0;
  }
  int replaceFile(const std::string&, std::string_view) override { return EACCES; }
};

std::string keyCode(const Key& key) {
  int scan = scanCodeOf(key);
  if (scan >= 0) return "0+" + std::to_string(scan);
  return std::to_string(static_cast<unsigned char>(key[0]));
}

class TermCheck {
 public:
  TermCheck(Platform& platform) : platform_(platform), console_(platform, files_) {}

  // Shows the screen as it stands and lets the last tone end.
  void finish() { console_.finish(); }

  void run() {
    draw();
    console_.setTimer(1, [this] { showClock(); });
    console_.timerOn();
    int count = 0;
    for (;;) {
      Key key = console_.pollKey();
      if (key.empty()) continue;
      if (key == "Q") {
        console_.locate(kExitRow, kExitCol);
        console_.endProgram();
      }
      if (key == "E") throw std::runtime_error("E pressed");
      if (key == "T") throw 0;  // caught nowhere: std::terminate, no unwinding
      if (key == "W") {
        // What a library might print mid-game; it must never reach the screen.
        std::fputs("STDERR NOISE\n", stderr);
        std::fflush(stderr);
      }
      ++count;
      history_.push_back(keyCode(key));
      if (history_.size() > kHistory) history_.erase(history_.begin());
      showLine(kKeyRow, "Key " + std::to_string(count) + ": " + history_.back());
      std::string last = "Last:";
      for (const std::string& code : history_) last += " " + code;
      showLine(kHistoryRow, last);
    }
  }

 private:
  void draw() {
    console_.setColor(7, 0);
    console_.clearScreen();
    console_.setColor(kGlyphFg, kGlyphBg);
    for (int row = 0; row < 256 / kGlyphsPerRow; ++row) {
      std::string bytes;
      for (int i = 0; i < kGlyphsPerRow; ++i) {
        int b = row * kGlyphsPerRow + i;
        bytes.push_back(static_cast<char>(b == 29 ? ' ' : b));
      }
      console_.locate(kGlyphRow + row, 1);
      console_.printText(bytes);
    }
    console_.loadScreenImage(kCell29Image);

    const char hex[] = "0123456789ABCDEF";
    for (int bg = 0; bg < 8; ++bg) {
      console_.locate(kColorRow + bg, 1);
      for (int fg = 0; fg < 16; ++fg) {
        console_.setColor(fg, bg);
        console_.printText(std::string(1, hex[fg]));
      }
    }

    console_.setColor(7, 0);
    console_.locate(kBlinkRow, 1);
    console_.printText("Blink:");
    console_.setColor(kBlinkFg + 16, kBlinkBg);
    console_.locate(kBlinkRow, kBlinkCol);
    console_.printText("BLINK");
    console_.setColor(kBlinkFg, kBlinkBg);
    console_.locate(kBlinkRow, kSteadyCol);
    console_.printText("STEADY");

    console_.setColor(kBottomFg, kBottomBg);
    console_.locate(kBottomRow, 1);
    console_.printText(std::string(kCols - 1, '\xCD'));
    console_.loadScreenImage(kCornerImage);

    showClock();
    console_.setColor(7, 0);
    console_.locate(1, kReadyCol);
    console_.printText(kReady);
  }

  void showLine(int row, std::string text) {
    text.resize(kCols - 1, ' ');
    console_.setColor(7, 0);
    console_.locate(row, 1);
    console_.printText(text);
  }

  void showClock() {
    char text[40];
    std::snprintf(text, sizeof text, "Clock %-10.1f", platform_.now());
    console_.setColor(7, 0);
    console_.locate(kClockRow, 1);
    console_.printText(text);
  }

  Platform& platform_;
  ImageFileSystem files_;
  Console console_;
  std::vector<std::string> history_;
};

int run() {
  ensureStandardDescriptors();
  std::string error;
  std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::open(&error);
  if (!terminal) {
    std::fprintf(stderr, "termcheck: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  {
    TermCheck check(*terminal);
    try {
      check.run();
    } catch (const ProgramExit& exit) {
      status = exit.status;
      if (status == 0) check.finish();  // a signal ends the program at once
    }
  }
  terminal.reset();
  endBySignal(status);
  return status;
}

}  // namespace
}  // namespace zarn::termcheck

int main() {
  try {
    return zarn::termcheck::run();
  } catch (const std::exception& e) {
    // The terminal was restored while this unwound.
    std::fprintf(stderr, "termcheck: %s\n", e.what());
    return 2;
  }
}
