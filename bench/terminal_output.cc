// Bytes written to the terminal for a reference sequence of screens, the way
// the game draws them (a title image, the menu's background filling from
// the outside in, the menu box and its highlight moving, the board's frame
// growing, a question, a countdown, the CORRECT banner sliding in), beside
// the bytes that a full redraw of the screen at every update would cost.
//
// The child runs the sequence on the real terminal platform, on a
// pseudo-terminal whose output is counted here. An update is a wait at
// which the screen had changed since the last one; the full redraw of one
// is what a plain renderer would send for the whole screen: the cursor home,
// every row positioned, a colour code wherever the colours change, every
// glyph in UTF-8.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/headless/memory_file_system.h"
#include "console/terminal/terminal_platform.h"
#include "pty_child.h"

namespace {

using zarn::Cell;
using zarn::Console;
using zarn::Key;
using zarn::Platform;
using zarn::Screen;
using zarn::e2e::PtyChild;

std::string naiveRedraw(const Screen& screen) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string out = "\x1b[H";
  int last_attr = -1;
  for (int row = 1; row <= zarn::kRows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    for (int col = 1; col <= zarn::kCols; ++col) {
      const Cell& c = screen.at(row, col);
      if (c.attr != last_attr) {
        int fg = zarn::attrForeground(c.attr);
        int bg = zarn::attrBackground(c.attr);
        out += "\x1b[0;" + std::to_string((fg >= 8 ? 90 : 30) + kAnsi[fg & 7]) + ";" +
               std::to_string(40 + kAnsi[bg]) + (zarn::attrBlinks(c.attr) ? ";5" : "") + "m";
        last_attr = c.attr;
      }
      zarn::appendUtf8(out, c.ch == 0 || c.ch == 255 ? U' ' : zarn::cp437ToUnicode(c.ch));
    }
  }
  return out;
}

// Passes everything to the terminal platform and counts the updates.
class CountingPlatform : public Platform {
 public:
  explicit CountingPlatform(Platform& inner) : inner_(inner) {}

  double now() override { return inner_.now(); }
  double secondsSinceMidnight() override { return inner_.secondsSinceMidnight(); }
  void present(const Screen& screen) override {
    inner_.present(screen);
    pending_ = screen;
  }
  void waitInput(double deadline, bool for_input, std::vector<Key>& keys) override {
    if (pending_.cells() != last_.cells()) {
      ++updates;
      naive_bytes += naiveRedraw(pending_).size();
      last_ = pending_;
    }
    inner_.waitInput(deadline, for_input, keys);
  }
  void startTone(const zarn::Tone& tone) override { inner_.startTone(tone); }
  double toneLead() const override { return inner_.toneLead(); }
  double printPace() const override { return inner_.printPace(); }

  long updates = 0;
  long naive_bytes = 0;

 private:
  Platform& inner_;
  Screen pending_;
  Screen last_;
};

std::string titleImage() {
  std::string image = {'\xFD', 0, 0, 0, 0, static_cast<char>(4000 & 0xFF), 4000 >> 8};
  for (int i = 0; i < 2000; ++i) {
    int row = i / 80;
    int col = i % 80;
    const char shades[] = "\xDB\xB2\xB1\xB0 ";
    image.push_back(shades[(row * 3 + col / 7) % 5]);
    image.push_back(static_cast<char>(((row / 5) << 4) | (8 + (col / 10) % 8)));
  }
  return image;
}

void referenceSequence(Console& c) {
  // The title image, then the prompt.
  c.loadScreenImage("title.scr");
  c.setColor(14, 0);
  c.locate(24, 30);
  c.printText("Press any key...");
  c.pollEvents();

  // The menu: its background fills from the outside in, cell by cell on
  // the sides, a row at a time at the top and bottom.
  c.setColor(7, 1);
  c.clearScreen();
  for (int ring = 0; ring < 12; ++ring) {
    int top = 1 + ring;
    int bottom = 25 - ring;
    int left = 1 + ring * 3;
    int right = 80 - ring * 3;
    c.setColor(9 + ring % 6, 1);
    c.locate(top, left);
    c.printText(std::string(right - left + 1, '\xC5'));
    c.locate(bottom, left);
    c.printText(std::string(right - left + (bottom == 25 && right == 80 ? 0 : 1), '\xC5'));
    for (int row = top + 1; row < bottom; ++row) {
      c.locate(row, left);
      c.printText("\xC5\xC5\xC5");
      c.locate(row, right - 2);
      c.printText("\xC5\xC5\xC5");
    }
  }
  const char* items[] = {"(P)lay Game", "(I)nstructions", "(H)ighscores", "(Q)uit to DOS"};
  c.setColor(15, 1);
  for (int row = 6; row <= 16; ++row) {
    c.locate(row, 22);
    c.printText("\xB3" + std::string(29, ' ') + "\xB3");
  }
  for (int i = 0; i < 4; ++i) {
    c.locate(8 + i, 24);
    c.printText(items[i]);
  }
  // The highlight moves down three times and back up.
  int selected = 0;
  for (int step : {1, 1, 1, -1, -1, -1}) {
    c.setColor(15, 1);
    c.locate(8 + selected, 23);
    c.printText(std::string(" ") + items[selected] + "  ");
    selected += step;
    c.setColor(1, 7);
    c.locate(8 + selected, 23);
    c.printText(std::string(">") + items[selected] + "  ");
  }

  // The board: its frame grows from the top left corner.
  c.setColor(7, 0);
  c.clearScreen();
  c.setColor(11, 0);
  for (int col = 1; col <= 79; col += 6) {
    c.locate(1, col);
    c.printText(std::string(std::min(6, 80 - col), '\xCD'));
  }
  for (int row = 2; row <= 22; ++row) {
    c.locate(row, 1);
    c.printText("\xBA");
    c.locate(row, 80);
    c.printText("\xBA");
  }
  for (int col = 1; col <= 79; col += 6) {
    c.locate(23, col);
    c.printText(std::string(std::min(6, 80 - col), '\xCD'));
  }
  // A question and its answers.
  c.setColor(15, 0);
  c.locate(5, 5);
  c.printText("Which harbour did the Marenne sisters sail from in the first season?");
  c.locate(6, 5);
  c.printText("(Think of the storm in the second episode.)");
  const char* answers[] = {"A. Port Velour", "B. Calloway Sound", "C. Ostrel Bay",
                           "D. The Grey Quay"};
  for (int i = 0; i < 4; ++i) {
    c.setColor(14, 0);
    c.locate(9 + 2 * i, 10);
    c.printText(answers[i]);
  }
  // The countdown: the bonus and a mark each second.
  for (int tick = 0; tick < 10; ++tick) {
    c.setColor(15, 4);
    c.locate(3, 70);
    c.printText(" " + std::to_string(100 - 10 * tick) + " ");
    c.setColor(12, 0);
    c.locate(20, 20 + 4 * tick);
    c.printText("\xDB\xDB");
  }
  // CORRECT slides in from the left.
  c.setColor(10, 0);
  for (int col = 1; col <= 36; ++col) {
    c.locate(18, col);
    c.printText(" CORRECT");
  }
  c.finish();
}

int child(int report_fd, int ack_fd) {
  std::string error;
  auto terminal = zarn::TerminalPlatform::open(&error);
  if (!terminal) {
    std::fprintf(stderr, "terminal_output: %s\n", error.c_str());
    return 1;
  }
  CountingPlatform counting(*terminal);
  zarn::MemoryFileSystem files;
  files.files["title.scr"] = titleImage();
  {
    Console console(counting, files);
    referenceSequence(console);
  }
  std::string report =
      std::to_string(counting.updates) + " " + std::to_string(counting.naive_bytes) + "\n";
  if (write(report_fd, report.data(), report.size()) < 0) return 1;
  char ack = 0;
  if (read(ack_fd, &ack, 1) != 1) return 1;  // the parent has counted the sequence
  return 0;                                  // the last screen is printed back on the way out
}

}  // namespace

int main() {
  int report[2];
  int ack[2];
  if (pipe(report) != 0 || pipe(ack) != 0) return 1;
  PtyChild kid([&] {
    close(report[0]);
    close(ack[1]);
    return child(report[1], ack[0]);
  });
  if (!kid.ok()) return 1;
  close(report[1]);
  close(ack[0]);

  std::string out;
  std::string line;
  for (;;) {
    kid.readFor(0.02, &out);
    pollfd p{report[0], POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      char buf[128];
      ssize_t n = read(report[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
      if (line.find('\n') != std::string::npos) break;
    }
  }
  kid.readUntilQuiet(0.1, 2, &out);
  size_t sequence_bytes = out.size();
  if (write(ack[1], "k", 1) != 1) return 1;
  struct rusage usage = {};
  std::string rest;
  kid.readUntilQuiet(0.1, 2, &rest);
  int status = kid.wait(&usage);
  if (status != 0 || line.empty()) {
    std::fprintf(stderr, "terminal_output: the child failed (%d)\n", status);
    return 1;
  }
  long updates = std::atol(line.c_str());
  long naive = std::atol(line.c_str() + line.find(' '));
  std::printf("reference sequence: %ld updates\n", updates);
  std::printf(
      "  written by the terminal platform: %8zu bytes (%.0f per update), start-up included\n",
      sequence_bytes, static_cast<double>(sequence_bytes) / updates);
  std::printf("  full redraw at every update:      %8ld bytes (%.0f per update)\n", naive,
              static_cast<double>(naive) / updates);
  std::printf("  ratio:                            %8.1f x fewer\n",
              static_cast<double>(naive) / static_cast<double>(sequence_bytes));
  std::printf("  the last screen printed back at exit: %zu bytes\n", rest.size());
  return 0;
}
