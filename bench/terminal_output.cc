// Bytes written to the terminal for a 10-question game played through on
// the real terminal platform (the board's frame growing, the heading and
// CORRECT slides, two questions answered after two ticks), in each colour
// mode (ZARN_COLORS: the 16 ANSI colours, the 256-colour cube, direct
// colour), beside two figures from the same run: the practical minimum,
// what a renderer that sends only the changed cells with the least cursor
// and colour codes of that mode would write for the same updates; and a
// full redraw of the screen at every update. Goal: within twice the
// practical minimum.
//
// Each child plays on a pseudo-terminal whose output is counted here; the
// three play at once. An update is a wait at which the screen had changed
// since the last one.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "bank/question_bank.h"
#include "bench_support.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/headless/memory_file_system.h"
#include "console/terminal/terminal_colors.h"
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

std::string naiveRedraw(const Screen& screen, const zarn::ColorScheme& colors) {
  std::string out = "\x1b[H";
  int last_attr = -1;
  for (int row = 1; row <= zarn::kRows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    for (int col = 1; col <= zarn::kCols; ++col) {
      const Cell& c = screen.at(row, col);
      if (c.attr != last_attr) {
        out += "\x1b[0;" + colors.sgrColor(false, zarn::attrForeground(c.attr)) + ";" +
               colors.sgrColor(true, zarn::attrBackground(c.attr)) +
               (zarn::attrBlinks(c.attr) ? ";5" : "") + "m";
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
  explicit MinimalRenderer(const zarn::ColorScheme& c) : colors(c) {}
  zarn::ColorScheme colors;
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
        // ESC [ the colours that change, joined by ; m
        if (f != fg && b != bg) {
          n += 4 + colors.sgrColor(false, f).size() + colors.sgrColor(true, b).size();
        } else if (f != fg) {
          n += 3 + colors.sgrColor(false, f).size();
        } else if (b != bg) {
          n += 3 + colors.sgrColor(true, b).size();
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
  PlayingPlatform(Platform& inner, const zarn::ColorScheme& colors)
      : colors_(colors), inner_(inner), minimal_(colors) {}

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
      naive_bytes += static_cast<long>(naiveRedraw(pending_, colors_).size());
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
  zarn::ColorScheme colors_;
  Platform& inner_;
  Screen pending_;
  Screen last_;
  MinimalRenderer minimal_;
  float answering_ = 0;
  double answer_at_ = std::numeric_limits<double>::infinity();
};

// The colours ZARN_COLORS=`mode` gives: what the renderer sends.
zarn::ColorScheme colorsFor(const char* mode) {
  zarn::ColorFacts facts;
  facts.requested = mode;
  return zarn::ColorScheme::choose(facts);
}

int child(const char* mode, int report_fd, int ack_fd) {
  setenv("ZARN_COLORS", mode, 1);
  std::string error;
  auto terminal = zarn::TerminalPlatform::open(&error);
  if (!terminal) {
    std::fprintf(stderr, "terminal_output: %s\n", error.c_str());
    return 1;
  }
  PlayingPlatform playing(*terminal, colorsFor(mode));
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

// One game on its own terminal, in one colour mode.
struct Game {
  Game(const char* m, const char* n) : mode(m), name(n) {}
  const char* mode;
  const char* name;
  int to_parent[2] = {-1, -1};
  int ack[2] = {-1, -1};
  std::unique_ptr<PtyChild> kid;
  std::string out;   // what it wrote while playing
  std::string line;  // its report
  std::string rest;  // the last screen, printed on the way out
  bool reported = false;
};

}  // namespace

int main() {
  Game games[] = {
      {"16", "16 colours"},
      {"256", "256-colour cube"},
      {"direct", "direct colour"},
  };
  for (Game& g : games) {
    if (pipe(g.to_parent) != 0 || pipe(g.ack) != 0) return 1;
    g.kid = std::make_unique<PtyChild>([&] {
      close(g.to_parent[0]);
      close(g.ack[1]);
      return child(g.mode, g.to_parent[1], g.ack[0]);
    });
    if (!g.kid->ok()) return 1;
    close(g.to_parent[1]);
    close(g.ack[0]);
  }

  // All three play at once; each reports when its game is over.
  for (bool playing = true; playing;) {
    playing = false;
    for (Game& g : games) {
      if (g.reported) continue;
      g.kid->readFor(0.01, &g.out);
      pollfd p{g.to_parent[0], POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        char buf[128];
        ssize_t n = read(g.to_parent[0], buf, sizeof buf);
        if (n > 0) g.line.append(buf, static_cast<size_t>(n));
        g.reported = n <= 0 || g.line.find('\n') != std::string::npos;
      }
      playing = playing || !g.reported;
    }
  }
  zarn::bench::Report report;
  for (Game& g : games) {
    g.kid->readUntilQuiet(0.1, 2, &g.out);
    const size_t sequence_bytes = g.out.size();
    if (write(g.ack[1], "k", 1) != 1) return 1;
    g.kid->readUntilQuiet(0.1, 2, &g.rest);
    struct rusage usage = {};
    const int status = g.kid->wait(&usage);
    long updates = 0, naive = 0, minimal = 0;
    if (status != 0 ||
        std::sscanf(g.line.c_str(), "%ld %ld %ld", &updates, &naive, &minimal) != 3 ||
        minimal <= 0) {
      report.failed(std::string("terminal_output: the game in ") + g.name + " failed (" +
                    std::to_string(status) + ")");
      continue;
    }
    const double ratio = static_cast<double>(sequence_bytes) / static_cast<double>(minimal);
    report.row(
        std::string("bytes to the terminal, 10-question game, ") + g.name,
        zarn::bench::format("%.0f bytes in %.0f updates, %.2f x the practical minimum of %.0f",
                            static_cast<double>(sequence_bytes), static_cast<double>(updates),
                            ratio, static_cast<double>(minimal)),
        "< 2 x the minimum",
        zarn::bench::format("full redraw per update: %.0f bytes", static_cast<double>(naive)),
        ratio < 2);
    std::printf("the last screen printed back at exit, %s: %zu bytes\n", g.name, g.rest.size());
  }
  return report.exitStatus();
}
