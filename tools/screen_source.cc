#include "screen_source.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "console/cp437.h"

namespace zarn {
namespace {

constexpr int kLayerRows = kRows;
// Two bytes per cell: 25 * 80 * 2 = 4000.
constexpr int kImageBytes = kRows * kCols * 2;

enum class Layer { Glyphs, Foreground, Background, Blink };

const char* layerName(Layer layer) {
  switch (layer) {
    case Layer::Glyphs:
      return "glyphs";
    case Layer::Foreground:
      return "foreground";
    case Layer::Background:
      return "background";
    case Layer::Blink:
      return "blink";
  }
  return "";
}

char colorDigit(int value) { return "0123456789ABCDEF"[value & 15]; }

// Lower-case letters are refused, so a colour has one spelling. 'A' gives 10 and 'F' gives 15.
std::optional<int> colorValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return std::nullopt;
}

// How a character reads in an error message: the glyph itself when it is
// printable, else only its code point (a tab or CR shown raw would mislead).
std::string quoteChar(char32_t c) {
  // Large enough for "U+", the eight hex digits of a 32-bit value and the final zero.
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  std::string out = buf;
  if (c >= 0x20 && c != 0x7F) {
    out += " '";
    appendUtf8(out, c);
    out += "'";
  }
  return out;
}

struct Heading {
  Layer layer;
  int blank = 0;  // the colour a space stands for (colour layers only)
};

class Parser {
 public:
  Parser(std::string_view text, std::string_view file, ScreenCells* cells, SourceError* error)
      : lines_(splitLines(text)), file_(file), cells_(cells), error_(error) {}

  bool run() {
    std::array<bool, 4> seen{};
    size_t i = 0;
    while (i < lines_.size()) {
      if (lines_[i].empty()) {
        ++i;
        continue;
      }
      std::optional<Heading> heading = parseHeading(lines_[i], static_cast<int>(i) + 1);
      if (!heading) return false;
      auto index = static_cast<size_t>(heading->layer);
      if (seen[index]) {
        return fail(static_cast<int>(i) + 1, 1,
                    std::string("the ") + layerName(heading->layer) + " layer appears twice");
      }
      seen[index] = true;
      if (lines_.size() - (i + 1) < static_cast<size_t>(kLayerRows)) {
        return fail(static_cast<int>(i) + 1, 1,
                    std::string("the ") + layerName(heading->layer) + " layer has only " +
                        std::to_string(lines_.size() - (i + 1)) + " of its 25 rows");
      }
      for (int row = 1; row <= kLayerRows; ++row) {
        if (!parseRow(*heading, row, lines_[i + row], static_cast<int>(i) + 1 + row)) return false;
      }
      i += 1 + kLayerRows;
    }
    for (Layer layer : {Layer::Glyphs, Layer::Foreground, Layer::Background}) {
      if (!seen[static_cast<size_t>(layer)]) {
        return fail(0, 0, std::string("the ") + layerName(layer) + " layer is missing");
      }
    }
    for (int i = 0; i < kRows * kCols; ++i) {
      (*cells_)[i].ch = glyphs_[i];
      (*cells_)[i].attr =
          static_cast<unsigned char>(foreground_[i] | background_[i] << 4 | blink_[i] << 7);
    }
    return true;
  }

 private:
  // Returns false so that a bool method can report and leave in one statement.
  bool fail(int line, int column, std::string message) {
    *error_ = SourceError{std::string(file_), line, column, std::move(message)};
    return false;
  }

  std::optional<Heading> parseHeading(std::string_view line, int line_no) {
    if (line == "== glyphs ==") return Heading{Layer::Glyphs};
    if (line == "== blink ==") return Heading{Layer::Blink};
    for (Layer layer : {Layer::Foreground, Layer::Background}) {
      std::string prefix = std::string("== ") + layerName(layer) + ", blank = ";
      if (line.size() != prefix.size() + 4 || line.substr(0, prefix.size()) != prefix ||
          line.substr(prefix.size() + 1) != " ==") {
        continue;
      }
      const int column = static_cast<int>(prefix.size()) + 1;
      std::optional<int> blank = colorValue(static_cast<unsigned char>(line[prefix.size()]));
      if (!blank || !fitsLayer(layer, *blank)) {
        badColor(layer, static_cast<unsigned char>(line[prefix.size()]), line_no, column);
        return std::nullopt;
      }
      return Heading{layer, *blank};
    }
    fail(line_no, 1,
         "expected a layer heading (\"== glyphs ==\", \"== foreground, blank = 7 ==\", "
         "\"== background, blank = 0 ==\" or \"== blink ==\")");
    return std::nullopt;
  }

  static bool fitsLayer(Layer layer, int value) { return layer == Layer::Foreground || value < 8; }

  bool badColor(Layer layer, char32_t c, int line_no, int column) {
    std::optional<int> value = colorValue(c);
    if (value && layer == Layer::Background) {
      return fail(line_no, column,
                  "background colour " + quoteChar(c) +
                      " is not 0-7 (a background has 8 colours; blinking is its own layer)");
    }
    return fail(line_no, column,
                std::string("unknown ") + layerName(layer) + " colour " + quoteChar(c) +
                    (layer == Layer::Foreground ? " (use 0-9 or A-F" : " (use 0-7") +
                    ", or a space for the blank)");
  }

  bool parseRow(const Heading& heading, int row, std::string_view line, int line_no) {
    size_t pos = 0;
    int col = 0;
    const int base = (row - 1) * kCols;
    for (int c = 0; c < kCols; ++c) fillBlank(heading.layer, base + c, heading.blank);
    while (pos < line.size()) {
      ++col;
      std::optional<char32_t> c = decodeUtf8(line, &pos);
      if (!c) return fail(line_no, col, "malformed UTF-8");
      if (col > kCols) {
        return fail(line_no, col,
                    std::string("row ") + std::to_string(row) + " of the " +
                        layerName(heading.layer) + " is longer than 80 columns");
      }
      int at = base + col - 1;
      switch (heading.layer) {
        case Layer::Glyphs: {
          std::optional<unsigned char> byte = unicodeToCp437(*c);
          if (!byte) {
            return fail(line_no, col, quoteChar(*c) + " is not a code page 437 glyph");
          }
          glyphs_[at] = *byte;
          break;
        }
        case Layer::Foreground:
        case Layer::Background: {
          if (*c == ' ') break;
          std::optional<int> value = colorValue(*c);
          if (!value || !fitsLayer(heading.layer, *value)) {
            return badColor(heading.layer, *c, line_no, col);
          }
          (heading.layer == Layer::Foreground ? foreground_ : background_)[at] =
              static_cast<unsigned char>(*value);
          break;
        }
        case Layer::Blink:
          if (*c == '*') {
            blink_[at] = 1;
          } else if (*c != ' ') {
            return fail(line_no, col,
                        "unknown blink mark " + quoteChar(*c) + " (use * to blink, or a space)");
          }
          break;
      }
    }
    return true;
  }

  // Fills one cell of a layer with the layer's blank before its row is read.
  void fillBlank(Layer layer, int at, int blank) {
    switch (layer) {
      case Layer::Glyphs:
        glyphs_[at] = ' ';
        break;
      case Layer::Foreground:
        foreground_[at] = static_cast<unsigned char>(blank);
        break;
      case Layer::Background:
        background_[at] = static_cast<unsigned char>(blank);
        break;
      case Layer::Blink:
        blink_[at] = 0;
        break;
    }
  }

  std::vector<std::string_view> lines_;
  std::string_view file_;
  ScreenCells* cells_;
  SourceError* error_;
  // The zeros matter for blink_, whose layer may be absent; the other three layers must be present
  // and are filled row by row.
  std::array<unsigned char, kRows * kCols> glyphs_{};
  std::array<unsigned char, kRows * kCols> foreground_{};
  std::array<unsigned char, kRows * kCols> background_{};
  std::array<unsigned char, kRows * kCols> blink_{};
};

void trimTrailingSpaces(std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

// The colour a layer uses most, the lower number on a tie.
template <typename Get>
int mostUsed(const ScreenCells& cells, Get get) {
  std::array<int, 16> counts{};
  // `get` must return 0 to 15, or this writes outside the array.
  for (const Cell& cell : cells) ++counts[get(cell)];
  int best = 0;
  for (int v = 1; v < 16; ++v) {
    if (counts[v] > counts[best]) best = v;
  }
  return best;
}

// The commonest colour becomes the blank, so most rows shrink to a few digits or to nothing. The
// heading names that colour, and the parser puts it back wherever a row has a space or has ended.
template <typename Get>
void formatColorLayer(std::string& out, const ScreenCells& cells, const char* name, Get get) {
  const int blank = mostUsed(cells, get);
  out += "== ";
  out += name;
  out += ", blank = ";
  out += colorDigit(blank);
  out += " ==\n";
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int col = 0; col < kCols; ++col) {
      int value = get(cells[row * kCols + col]);
      // A cell of the blank colour must be a space, not its digit, for the trimming below to
      // shorten the row.
      line += value == blank ? ' ' : colorDigit(value);
    }
    trimTrailingSpaces(line);
    out += line;
    out += '\n';
  }
}

}  // namespace

std::string SourceError::describe() const {
  std::string out = file;
  if (line > 0) {
    out += ":" + std::to_string(line);
    if (column > 0) out += ":" + std::to_string(column);
  }
  return out + ": " + message;
}

bool parseScreenSource(std::string_view text, std::string_view file, ScreenCells* cells,
                       SourceError* error) {
  return Parser(text, file, cells, error).run();
}

std::string formatScreenSource(const ScreenCells& cells, bool* lossy) {
  std::string out = "== glyphs ==\n";
  bool lost = false;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (int col = 0; col < kCols; ++col) {
      unsigned char byte = cells[row * kCols + col].ch;
      // Both show as blanks and neither has a glyph of its own to write.
      if (byte == 0 || byte == 255) {
        lost = true;
        byte = ' ';
      }
      appendUtf8(line, cp437ToUnicode(byte));
    }
    trimTrailingSpaces(line);
    out += line;
    out += '\n';
  }
  out += '\n';
  formatColorLayer(out, cells, "foreground", [](const Cell& c) { return attrForeground(c.attr); });
  out += '\n';
  formatColorLayer(out, cells, "background", [](const Cell& c) { return attrBackground(c.attr); });
  bool blinks = false;
  for (const Cell& cell : cells) blinks = blinks || attrBlinks(cell.attr);
  // The layer is left out when nothing blinks, which the parser reads the same way.
  if (blinks) {
    out += "\n== blink ==\n";
    for (int row = 0; row < kRows; ++row) {
      std::string line;
      for (int col = 0; col < kCols; ++col) {
        line += attrBlinks(cells[row * kCols + col].attr) ? '*' : ' ';
      }
      trimTrailingSpaces(line);
      out += line;
      out += '\n';
    }
  }
  // May be null when the caller does not care.
  if (lossy) *lossy = lost;
  return out;
}

std::string encodeScreenImage(const ScreenCells& cells) {
  // Built from single characters because a string literal would end at its first zero byte. Bytes
  // 3 and 4 are the offset that decodeScreenImage reads, here 0.
  std::string out = {'\xFD', '\x00', '\xB8', '\x00', '\x00'};
  // The length goes low byte first: 4000 is 0x0FA0, stored as A0 0F.
  out += static_cast<char>(kImageBytes & 0xFF);
  out += static_cast<char>(kImageBytes >> 8);
  for (const Cell& cell : cells) {
    out += static_cast<char>(cell.ch);
    out += static_cast<char>(cell.attr);
  }
  return out;
}

bool decodeScreenImage(std::string_view bytes, ScreenCells* cells, std::string* error,
                       bool* partial) {
  // Comes first because the header words are read without further checks, and because the
  // subtraction of 7 below would wrap on a shorter input.
  if (bytes.size() < 7) {
    *error = "is " + std::to_string(bytes.size()) + " bytes long, shorter than the 7-byte header";
    return false;
  }
  // Reads two bytes, low one first. The inner casts stop a byte above 127 from being sign-extended
  // into the high bits.
  auto word = [&](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  const size_t offset = word(3);
  const size_t length = word(5);
  if (bytes.size() - 7 < length) {
    *error = "says it holds " + std::to_string(length) + " bytes after its header but has only " +
             std::to_string(bytes.size() - 7);
    return false;
  }
  // Cells that the image does not reach keep this default. It happens after the checks, so a
  // refused image leaves the caller's cells alone.
  cells->fill(Cell{});
  for (size_t i = 0; i < length; ++i) {
    // The offset counts bytes from the top left of the screen, with characters at even positions
    // and attributes at odd ones. Offset 160 therefore starts at cell 80, the second row.
    size_t at = offset + i;
    // Offset and length come from the file and can reach beyond the screen; the surplus is
    // dropped.
    if (at >= static_cast<size_t>(kImageBytes)) break;
    unsigned char byte = static_cast<unsigned char>(bytes[7 + i]);
    if (at % 2 == 0) {
      (*cells)[at / 2].ch = byte;
    } else {
      (*cells)[at / 2].attr = byte;
    }
  }
  // True when the image starts after the first cell or is shorter than a screen. One that is too
  // long but starts at 0 counts as whole.
  if (partial) *partial = offset != 0 || length < static_cast<size_t>(kImageBytes);
  return true;
}

// The results point into `text`, which must outlive them. A final line end opens no further line:
// "a\n" gives one line, "a\n\nb" three and an empty text none.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Worked out before `end` is changed below, as the test for a missing line end depends on its
    // old value.
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Takes off one CR, so CR LF and LF sources give the same lines; a CR elsewhere stays in the
    // text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = next;
  }
  return lines;
}

}  // namespace zarn
