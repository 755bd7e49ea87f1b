// Bytes written to the terminal for a 10-question game played through on
// the real terminal platform (the board's frame growing, the heading and
// CORRECT slides, two questions answered after two ticks), beside two
// figures from the same run: the practical minimum, what a renderer that
// sends only the changed cells with the least cursor and colour codes would
// write for the same updates; and a full redraw of the screen at every
// update. Goal: within twice the practical minimum.
//
// The child plays on a pseudo-terminal whose output is counted here. An
// update is a wait at which the screen had changed since the last one.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/app.h"
#include "bank/question_bank.h"
#include "bench_support.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/headless/memory_file_system.h"
#include "console/terminal/terminal_platform.h"
#include "game/game.h"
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

// The fewest bytes that bring the terminal from `from` to `to`, as a careful
// renderer would send them: the cursor placed only where the next changed
// cell is not where it stands (a short move right, or an address), a colour
// code only for the colour that changes, and the glyphs in UTF-8. The
// cursor and colours carry over from update to update. (Blinking is left
// out: the platform draws it by redrawing cells.)
struct MinimalRenderer {
  int row = -1, col = -1;
  int fg = -1, bg = -1;

  static size_t digits(int n) { return std::to_string(n).size(); }

  size_t bytes(const Screen& from, const Screen& to) {
    size_t n = 0;
    for (int r = 1; r <= zarn::kRows; ++r) {
      for (int c = 1; c <= zarn::kCols; ++c) {
        const Cell& cell = to.at(r, c);
        if (cell == from.at(r, c)) continue;
        if (r == row && c > col && col > 0) {
          n += 3 + digits(c - col);  // ESC [ n C
        } else if (r != row || c != col) {
          n += 4 + digits(r) + digits(c);  // ESC [ r ; c H
        }
        const int f = zarn::attrForeground(cell.attr);
        const int b = zarn::attrBackground(cell.attr);
        if (f != fg && b != bg) {
          n += 8;  // ESC [ 3x ; 4x m (9x for the bright ones)
        } else if (f != fg || b != bg) {
          n += 5;
        }
        fg = f;
        bg = b;
        std::string glyph;
        zarn::appendUtf8(glyph,
                         cell.ch == 0 || cell.ch == 255 ? U' ' : zarn::cp437ToUnicode(cell.ch));
        n += glyph.size();
        row = r;
        col = c == zarn::kCols ? -1 : c + 1;
      }
    }
    return n;
  }
};

// Passes everything to the terminal platform, counts the updates and plays:
// each question answered right, most at once, two after two ticks; a key at
// every box; the game ends at the box after the tenth question.
class PlayingPlatform : public Platform {
 public:
  explicit PlayingPlatform(Platform& inner) : inner_(inner) {}

  zarn::App* app = nullptr;
  long updates = 0;
  long naive_bytes = 0;
  long minimal_bytes = 0;

  double now() override { return inner_.now(); }
  double secondsSinceMidnight() override { return inner_.secondsSinceMidnight(); }
  void present(const Screen& screen) override {
    inner_.present(screen);
    pending_ = screen;
  }
  void waitInput(double deadline, bool for_input, std::vector<Key>& keys) override {
    if (pending_.cells() != last_.cells()) {
      ++updates;
      naive_bytes += static_cast<long>(naiveRedraw(pending_).size());
      minimal_bytes += static_cast<long>(minimal_.bytes(last_, pending_));
      last_ = pending_;
    }
    const zarn::GameState& g = app->game;
    if (for_input && std::isinf(deadline)) {
      if (g.question_number > 10) throw Done{};
      keys.push_back(" ");  // a box
      return;
    }
    if (for_input && g.question_number != answering_) {
      answering_ = g.question_number;
      const bool late = answering_ == 3 || answering_ == 7;
      answer_at_ = inner_.now() + (late ? 5.5 : 0.4);
    }
    if (for_input && inner_.now() >= answer_at_) {
      keys.push_back(std::to_string(static_cast<int>(g.answer_positions[0])));
      answer_at_ = std::numeric_limits<double>::infinity();
      return;
    }
    inner_.waitInput(for_input ? std::min(deadline, answer_at_) : deadline, for_input, keys);
  }
  void startTone(const zarn::Tone& tone) override { inner_.startTone(tone); }
  double toneLead() const override { return inner_.toneLead(); }
  double printPace() const override { return inner_.printPace(); }

  struct Done {};

 private:
  Platform& inner_;
  Screen pending_;
  Screen last_;
  MinimalRenderer minimal_;
  float answering_ = 0;
  double answer_at_ = std::numeric_limits<double>::infinity();
};

int child(int report_fd, int ack_fd) {
  std::string error;
  auto terminal = zarn::TerminalPlatform::open(&error);
  if (!terminal) {
    std::fprintf(stderr, "terminal_output: %s\n", error.c_str());
    return 1;
  }
  PlayingPlatform playing(*terminal);
  zarn::MemoryFileSystem files;
  {
    Console console(playing, files);
    zarn::App app(console);
    app.display_mode.value = 1;
    zarn::fillQuestionBank(app.bank);
    playing.app = &app;
    console.setColor(15, 0);
    console.clearScreen();
    try {
      zarn::startGame(app);
    } catch (const PlayingPlatform::Done&) {
    }
  }
  std::string report = std::to_string(playing.updates) + " " + std::to_string(playing.naive_bytes) +
                       " " + std::to_string(playing.minimal_bytes) + "\n";
  if (write(report_fd, report.data(), report.size()) < 0) return 1;
  char ack = 0;
  if (read(ack_fd, &ack, 1) != 1) return 1;  // the parent has counted the game
  return 0;                                  // the last screen is printed back on the way out
}

}  // namespace

int main() {
  int to_parent[2];
  int ack[2];
  if (pipe(to_parent) != 0 || pipe(ack) != 0) return 1;
  PtyChild kid([&] {
    close(to_parent[0]);
    close(ack[1]);
    return child(to_parent[1], ack[0]);
  });
  if (!kid.ok()) return 1;
  close(to_parent[1]);
  close(ack[0]);

  std::string out;
  std::string line;
  for (;;) {
    kid.readFor(0.02, &out);
    pollfd p{to_parent[0], POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      char buf[128];
      ssize_t n = read(to_parent[0], buf, sizeof buf);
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
  long updates = 0, naive = 0, minimal = 0;
  if (std::sscanf(line.c_str(), "%ld %ld %ld", &updates, &naive, &minimal) != 3 || minimal <= 0) {
    std::fprintf(stderr, "terminal_output: no report from the child\n");
    return 1;
  }
  zarn::bench::Report report;
  const double ratio = static_cast<double>(sequence_bytes) / static_cast<double>(minimal);
  report.row("bytes to the terminal, 10-question game",
             zarn::bench::format("%.0f bytes in %.0f updates, %.2f x the practical minimum of %.0f",
                                 static_cast<double>(sequence_bytes), static_cast<double>(updates),
                                 ratio, static_cast<double>(minimal)),
             "< 2 x the minimum",
             zarn::bench::format("full redraw per update: %.0f bytes", static_cast<double>(naive)),
             ratio < 2);
  std::printf("the last screen printed back at exit: %zu bytes\n", rest.size());
  return report.exitStatus();
}
