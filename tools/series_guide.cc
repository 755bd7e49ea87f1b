#include "series_guide.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace zarn {
namespace {

GuideBlock blockOf(GuideBlock::Kind kind, int line) {
  GuideBlock b;
  b.kind = kind;
  b.line = line;
  return b;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The cells of a table row "| a | b |", trimmed.
std::vector<std::string> cellsOf(std::string_view row) {
  row = trim(row);
  row.remove_prefix(1);  // the opening bar
  if (!row.empty() && row.back() == '|') row.remove_suffix(1);
  std::vector<std::string> cells;
  for (std::size_t start = 0;;) {
    const std::size_t bar = row.find('|', start);
    cells.emplace_back(trim(row.substr(start, bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return cells;
}

bool isDashRow(const std::vector<std::string>& cells) {
  for (const std::string& c : cells) {
    if (c.empty()) return false;
    for (const char ch : c)
      if (ch != '-' && ch != ':') return false;
  }
  return true;
}

class Reader {
 public:
  Reader(std::string_view file, std::vector<GuideBlock>* blocks, SourceError* error)
      : file_(file), blocks_(blocks), error_(error) {}

  bool fail(int line, int column, std::string message) {
    *error_ = {std::string(file_), line, column, std::move(message)};
    return false;
  }

  bool read(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    bool in_comment = false;
    int comment_line = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      std::string_view line = lines[i];
      if (in_comment) {
        const std::size_t close = line.find("-->");
        if (close == std::string_view::npos) continue;
        in_comment = false;
        if (!trim(line.substr(close + 3)).empty())
          return fail(number, static_cast<int>(close) + 4, "text after the end of a comment");
        continue;
      }
      const std::string_view stripped = trim(line);
      if (stripped.starts_with("<!--")) {
        if (!end()) return false;
        const std::size_t close = stripped.find("-->", 4);
        if (close == std::string_view::npos) {
          in_comment = true;
          comment_line = number;
        } else if (!trim(stripped.substr(close + 3)).empty()) {
          return fail(number, 1, "text after the end of a comment");
        }
        continue;
      }
      if (!take(line, number)) return false;
    }
    if (in_comment) return fail(comment_line, 1, "a comment that never ends (no -->)");
    return end();
  }

 private:
  bool take(std::string_view line, int number) {
    const std::string_view stripped = trim(line);
    if (stripped.empty()) return end();
    if (line.starts_with('#')) {
      if (!end()) return false;
      std::size_t level = 0;
      while (level < line.size() && line[level] == '#') ++level;
      if (level > 4 || level >= line.size() || line[level] != ' ' ||
          trim(line.substr(level)).empty())
        return fail(number, 1, "a heading is one to four # and a blank, then its text");
      GuideBlock b = blockOf(GuideBlock::Kind::Heading, number);
      b.level = static_cast<int>(level);
      b.text = trim(line.substr(level));
      blocks_->push_back(std::move(b));
      return true;
    }
    if (stripped.starts_with('|')) return tableRow(stripped, number);
    if (line.starts_with("- ")) {
      if (!open_ || open_->kind != GuideBlock::Kind::List) {
        if (!end()) return false;
        open_ = blockOf(GuideBlock::Kind::List, number);
      }
      open_->items.emplace_back(trim(line.substr(2)));
      return true;
    }
    if (open_ && open_->kind == GuideBlock::Kind::List) {
      if (line.front() != ' ') return fail(number, 1, "a list item's further lines are indented");
      open_->items.back() += ' ';
      open_->items.back() += stripped;
      return true;
    }
    if (open_ && open_->kind == GuideBlock::Kind::Table)
      return fail(number, 1, "a table ends at an empty line");
    if (!open_) {
      open_ = blockOf(GuideBlock::Kind::Paragraph, number);
    } else {
      open_->text += ' ';
    }
    open_->text += stripped;
    return true;
  }

  bool tableRow(std::string_view row, int number) {
    if (open_ && open_->kind != GuideBlock::Kind::Table)
      return fail(number, 1, "a table starts after an empty line");
    std::vector<std::string> cells = cellsOf(row);
    if (!open_) {
      open_ = blockOf(GuideBlock::Kind::Table, number);
      open_->rows.push_back(std::move(cells));
      dashes_seen_ = false;
      return true;
    }
    const std::size_t width = open_->rows.front().size();
    if (cells.size() != width)
      return fail(number, 1,
                  "a row of " + std::to_string(cells.size()) + " cells in a table of " +
                      std::to_string(width));
    if (!dashes_seen_) {
      if (!isDashRow(cells))
        return fail(number, 1, "a table's header is followed by a row of dashes");
      dashes_seen_ = true;
      return true;
    }
    for (std::size_t c = 0; c < cells.size(); ++c)
      if (cells[c].empty())
        return fail(number, 1, "an empty cell (column " + std::to_string(c + 1) + ")");
    open_->rows.push_back(std::move(cells));
    return true;
  }

  // Closes the open paragraph, list or table.
  bool end() {
    if (!open_) return true;
    if (open_->kind == GuideBlock::Kind::Table && !dashes_seen_)
      return fail(open_->line + 1, 1, "a table's header is followed by a row of dashes");
    blocks_->push_back(std::move(*open_));
    open_.reset();
    return true;
  }

  std::string_view file_;
  std::vector<GuideBlock>* blocks_;
  SourceError* error_;
  std::optional<GuideBlock> open_;
  bool dashes_seen_ = false;
};

}  // namespace

bool readGuide(std::string_view text, std::string_view file, std::vector<GuideBlock>* blocks,
               SourceError* error) {
  blocks->clear();
  Reader reader(file, blocks, error);
  if (reader.read(text)) return true;
  blocks->clear();
  return false;
}

}  // namespace zarn
