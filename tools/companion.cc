#include "companion.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

namespace zarn {
namespace {

constexpr const char* kTitle = "The Zarnovelle Companion";
constexpr const char* kSubtitle =
    "A player\xE2\x80\x99s guide to the series that Zarnovelle Trivia asks about";

const std::vector<std::string> kStoryColumns = {"#",     "Title",  "Season",      "Year",
                                                "Parts", "Writer", "What happens"};
const std::vector<std::string> kCharacterColumns = {"Character", "Who they are", "Played by",
                                                    "Years"};

// --- Ids --------------------------------------------------------------------

std::string slug(std::string_view text) {
  std::string id;
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      id += static_cast<char>(std::tolower(u));
    } else if (c == '\'' || c == '"') {
      continue;  // "Lamplighters'" is one word
    } else if (!id.empty() && id.back() != '-') {
      id += '-';
    }
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  return id.empty() ? "section" : id;
}

// Hands out ids once each: a second "x" becomes "x-2". The page's own ids
// are taken from the start.
class Ids {
 public:
  Ids() : taken_{"contents", "guide"} {}
  std::string make(const std::string& wanted) {
    std::string id = wanted;
    for (int n = 2; taken_.contains(id); ++n) id = wanted + '-' + std::to_string(n);
    taken_.insert(id);
    return id;
  }

 private:
  std::set<std::string> taken_;
};

bool isWholeNumber(const std::string& s) {
  if (s.empty() || s.size() > 6) return false;
  for (const char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::size_t columnOf(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  return header.size();
}

bool hasColumns(const std::vector<std::string>& header, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (columnOf(header, name) == header.size()) return false;
  return header.size() == names.size();
}

// --- Building ---------------------------------------------------------------

class Builder {
 public:
  Builder(std::string_view file, Companion* companion, SourceError* error)
      : file_(file), out_(companion->blocks), error_(error) {}

  bool build(const std::vector<GuideBlock>& guide) {
    bool any_section = false;
    for (const GuideBlock& g : guide) {
      switch (g.kind) {
        case GuideBlock::Kind::Heading:
          if (g.level == 1) break;  // the guide's own title: the companion has its own
          any_section = true;
          level_ = g.level;
          heading_ = g.text;
          add(heading(g.level, g.text));
          break;
        case GuideBlock::Kind::Paragraph: {
          CompanionBlock p;
          p.kind = CompanionBlock::Kind::Paragraph;
          p.text = g.text;
          add(std::move(p));
          break;
        }
        case GuideBlock::Kind::List:
          list(g);
          break;
        case GuideBlock::Kind::Table:
          if (hasColumns(g.rows.front(), kStoryColumns)) {
            if (!stories(g)) return false;
          } else if (hasColumns(g.rows.front(), kCharacterColumns)) {
            characters(g);
          } else {
            table(g);
          }
          break;
      }
    }
    if (!any_section) {
      *error_ = {std::string(file_), 0, 0, "the guide has no section (## heading)"};
      return false;
    }
    return true;
  }

 private:
  void add(CompanionBlock b) { out_.push_back(std::move(b)); }

  CompanionBlock heading(int level, const std::string& text, std::string id = "") {
    CompanionBlock h;
    h.kind = CompanionBlock::Kind::Heading;
    h.level = level;
    h.text = text;
    h.id = ids_.make(id.empty() ? slug(text) : id);
    return h;
  }

  CompanionBlock entry(int level, const std::string& title, std::string note, std::string body,
                       std::string id = "") {
    CompanionBlock e = heading(level, title, std::move(id));
    e.kind = CompanionBlock::Kind::Entry;
    e.note = std::move(note);
    e.body = std::move(body);
    return e;
  }

  void list(const GuideBlock& g) {
    // "Title" (facts): what it is
    static const std::regex kEntryItem(R"(^("[^"]+") \(([^()]+)\): (.+)$)");
    std::vector<std::smatch> matches(g.items.size());
    bool entries = true;
    for (std::size_t i = 0; i < g.items.size(); ++i)
      entries = entries && std::regex_match(g.items[i], matches[i], kEntryItem);
    if (!entries) {
      CompanionBlock l;
      l.kind = CompanionBlock::Kind::List;
      l.items = g.items;
      add(std::move(l));
      return;
    }
    for (const std::smatch& m : matches) {
      std::string note = m[2];
      note[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
      add(entry(level_ + 1, m[1], note, m[3]));
    }
  }

  bool stories(const GuideBlock& g) {
    const std::vector<std::string>& header = g.rows.front();
    const auto cell = [&](const std::vector<std::string>& row, const std::string& name) {
      return row[columnOf(header, name)];
    };
    CompanionBlock glance;
    glance.kind = CompanionBlock::Kind::Table;
    glance.overview = true;
    glance.caption = "The stories at a glance";
    glance.header = {"#", "Title", "Season", "Year", "Writer", "Parts"};
    glance.row_header = 1;
    // Seasons in the order they first appear, each with its stories' rows.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> seasons;
    for (std::size_t r = 1; r < g.rows.size(); ++r) {
      const std::vector<std::string>& row = g.rows[r];
      for (const char* number : {"#", "Season", "Parts"}) {
        if (!isWholeNumber(cell(row, number))) {
          *error_ = {std::string(file_), g.line + 1 + static_cast<int>(r), 0,
                     std::string("the story's ") + number +
                         " is not a whole number: " + cell(row, number)};
          return false;
        }
      }
      const std::string season = cell(row, "Season");
      const auto known = std::find_if(seasons.begin(), seasons.end(),
                                      [&](const auto& s) { return s.first == season; });
      if (known == seasons.end()) {
        seasons.push_back({season, {r}});
      } else {
        known->second.push_back(r);
      }
      glance.rows.push_back({{cell(row, "#"), ""},
                             {cell(row, "Title"), "story-" + cell(row, "#")},
                             {season, ""},
                             {cell(row, "Year"), ""},
                             {cell(row, "Writer"), ""},
                             {cell(row, "Parts"), ""}});
    }
    add(std::move(glance));
    for (const auto& [season, rows] : seasons) {
      const std::string first = cell(g.rows[rows.front()], "Year");
      const std::string last = cell(g.rows[rows.back()], "Year");
      add(heading(level_ + 1, "Season " + season + ", " + first + (first == last ? "" : "-" + last),
                  "season-" + season));
      for (const std::size_t r : rows) {
        const std::vector<std::string>& row = g.rows[r];
        const std::string& parts = cell(row, "Parts");
        std::string note = "Story " + cell(row, "#") + "; season " + season + ", " +
                           cell(row, "Year") + "; written by " + cell(row, "Writer") + "; " +
                           parts + (parts == "1" ? " part" : " parts");
        add(entry(level_ + 2, cell(row, "Title"), std::move(note), cell(row, "What happens"),
                  "story-" + cell(row, "#")));
      }
    }
    return true;
  }

  void characters(const GuideBlock& g) {
    const std::vector<std::string>& header = g.rows.front();
    const auto cell = [&](const std::vector<std::string>& row, const std::string& name) {
      return row[columnOf(header, name)];
    };
    CompanionBlock glance;
    glance.kind = CompanionBlock::Kind::Table;
    glance.overview = true;
    glance.caption = "The cast at a glance";
    glance.header = {"Character", "Played by", "Years"};
    std::vector<CompanionBlock> entries;
    for (std::size_t r = 1; r < g.rows.size(); ++r) {
      const std::vector<std::string>& row = g.rows[r];
      const std::string& played = cell(row, "Played by");
      const std::string& years = cell(row, "Years");
      std::string note = played == "-" ? years : "Played by " + played + "; " + years;
      entries.push_back(
          entry(level_ + 1, cell(row, "Character"), std::move(note), cell(row, "Who they are")));
      glance.rows.push_back(
          {{cell(row, "Character"), entries.back().id}, {played, ""}, {years, ""}});
    }
    add(std::move(glance));
    for (CompanionBlock& e : entries) add(std::move(e));
  }

  void table(const GuideBlock& g) {
    CompanionBlock t;
    t.kind = CompanionBlock::Kind::Table;
    t.caption = heading_;
    t.header = g.rows.front();
    for (std::size_t r = 1; r < g.rows.size(); ++r) {
      std::vector<CompanionCell> cells;
      for (const std::string& c : g.rows[r]) cells.push_back({c, ""});
      t.rows.push_back(std::move(cells));
    }
    add(std::move(t));
  }

  std::string_view file_;
  std::vector<CompanionBlock>& out_;
  SourceError* error_;
  Ids ids_;
  int level_ = 1;        // the level of the last heading
  std::string heading_;  // and its text
};

// --- Inline marks -------------------------------------------------------------

struct Span {
  enum class Kind { Text, Emphasis, Strong, Code };
  Kind kind;
  std::string text;
};

// *em*, **strong** and `code`; a mark without its closing twin is text.
std::vector<Span> spansOf(const std::string& text) {
  std::vector<Span> spans;
  std::string plain;
  const auto flush = [&] {
    if (!plain.empty()) spans.push_back({Span::Kind::Text, plain});
    plain.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    std::string mark;
    Span::Kind kind = Span::Kind::Text;
    if (text.compare(i, 2, "**") == 0) {
      mark = "**";
      kind = Span::Kind::Strong;
    } else if (text[i] == '*') {
      mark = "*";
      kind = Span::Kind::Emphasis;
    } else if (text[i] == '`') {
      mark = "`";
      kind = Span::Kind::Code;
    }
    const std::size_t close = mark.empty() ? std::string::npos : text.find(mark, i + mark.size());
    if (close == std::string::npos || close == i + mark.size()) {
      plain += text[i++];
      continue;
    }
    flush();
    spans.push_back({kind, text.substr(i + mark.size(), close - i - mark.size())});
    i = close + mark.size();
  }
  flush();
  return spans;
}

// --- HTML ---------------------------------------------------------------------

std::string escapeHtml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string inlineHtml(const std::string& text) {
  std::string out;
  for (const Span& s : spansOf(typeset(text))) {
    const std::string t = escapeHtml(s.text);
    switch (s.kind) {
      case Span::Kind::Text:
        out += t;
        break;
      case Span::Kind::Emphasis:
        out += "<em>" + t + "</em>";
        break;
      case Span::Kind::Strong:
        out += "<strong>" + t + "</strong>";
        break;
      case Span::Kind::Code:
        out += "<code>" + t + "</code>";
        break;
    }
  }
  return out;
}

// A lone "-" in a table says "nobody": a dash reads better.
std::string cellHtml(const std::string& text) {
  return text == "-" ? "\xE2\x80\x94" : inlineHtml(text);
}

// Light by default, dark where the reader asks for it; both keep text at
// 7:1 or more against its background.
constexpr const char* kStyle =
    R"(:root { color-scheme: light dark; --ink: #1b1b24; --paper: #fbf9f3; --muted: #4a4a55;
        --accent: #0000aa; --rule: #c9c4b6; --band: #f0ece1; }
@media (prefers-color-scheme: dark) {
  :root { --ink: #ecebe6; --paper: #12131c; --muted: #c4c4cc; --accent: #a9b8ff;
          --rule: #3c3d4c; --band: #1c1d29; }
}
html { background: var(--paper); color: var(--ink); }
body { margin: 0 auto; max-width: 46rem; padding: 0 1rem 2rem; font: 1.0625rem/1.6 serif; }
h1, h2, h3, h4, h5, h6, .skip, nav, table, .note { font-family: system-ui, sans-serif; }
h1, h2, h3, h4, h5, h6 { line-height: 1.25; margin: 1.6em 0 0.4em; }
h1 { font-size: 2rem; margin-top: 1rem; }
h2 { font-size: 1.5rem; border-bottom: 2px solid var(--rule); padding-bottom: 0.2em; }
h3 { font-size: 1.25rem; }
h4, h5, h6 { font-size: 1.1rem; }
a { color: var(--accent); }
.subtitle, .note { color: var(--muted); }
.note { font-size: 0.95rem; margin: 0 0 0.4em; }
.entry p { margin-top: 0.2em; }
.skip { position: absolute; left: 1rem; top: -4rem; background: var(--paper); padding: 0.5rem; }
.skip:focus { top: 0.5rem; }
nav ol { padding-left: 1.4rem; }
nav ol ol { columns: 2 11rem; }
.table { overflow-x: auto; margin: 1rem 0; }
table { border-collapse: collapse; font-size: 0.95rem; }
caption { text-align: left; font-weight: bold; padding-bottom: 0.3rem; }
th, td { text-align: left; vertical-align: top; padding: 0.3rem 0.6rem; border-bottom: 1px solid var(--rule); }
thead th { background: var(--band); }
footer { margin-top: 3rem; border-top: 1px solid var(--rule); color: var(--muted); font-size: 0.9rem; }
@media print { .skip, nav { display: none; } }
)";

class HtmlWriter {
 public:
  explicit HtmlWriter(const Companion& c) : c_(c) {}

  std::string write(const CompanionEdition& edition) {
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<title>" << kTitle << "</title>\n<style>\n"
         << kStyle << "</style>\n</head>\n<body>\n"
         << "<a class=\"skip\" href=\"#guide\">Skip to the guide</a>\n"
         << "<header>\n<h1>" << kTitle << "</h1>\n<p class=\"subtitle\">" << kSubtitle
         << "</p>\n</header>\n";
    contents();
    out_ << "<main id=\"guide\">\n";
    for (const CompanionBlock& b : c_.blocks) block(b);
    close(2);
    out_ << "</main>\n<footer>\n<p>Made from the series guide of Zarnovelle Trivia Game Vol.1, "
         << "version " << escapeHtml(edition.version)
         << ". Every answer the game\xE2\x80\x99s questions ask for is in it.</p>\n</footer>\n"
         << "</body>\n</html>\n";
    return out_.str();
  }

 private:
  // The sections and their plain subsections (the seasons), not the entries.
  void contents() {
    out_ << "<nav aria-labelledby=\"contents\">\n<h2 id=\"contents\">Contents</h2>\n<ol>\n";
    bool in_section = false;
    bool in_sub = false;
    for (const CompanionBlock& b : c_.blocks) {
      if (b.kind != CompanionBlock::Kind::Heading || b.level > 3) continue;
      const std::string link = "<a href=\"#" + b.id + "\">" + inlineHtml(b.text) + "</a>";
      if (b.level == 2) {
        if (in_sub) out_ << "</ol>\n";
        if (in_section) out_ << "</li>\n";
        out_ << "<li>" << link;
        in_section = true;
        in_sub = false;
      } else if (in_section) {
        if (!in_sub) out_ << "\n<ol>\n";
        out_ << "<li>" << link << "</li>\n";
        in_sub = true;
      }
    }
    if (in_sub) out_ << "</ol>\n";
    if (in_section) out_ << "</li>\n";
    out_ << "</ol>\n</nav>\n";
  }

  // Closes the open sections of `level` and deeper.
  void close(int level) {
    while (!open_.empty() && open_.back() >= level) {
      out_ << "</section>\n";
      open_.pop_back();
    }
  }

  void block(const CompanionBlock& b) {
    switch (b.kind) {
      case CompanionBlock::Kind::Heading:
        close(b.level);
        out_ << "<section>\n";
        open_.push_back(b.level);
        out_ << "<h" << b.level << " id=\"" << b.id << "\">" << inlineHtml(b.text) << "</h"
             << b.level << ">\n";
        break;
      case CompanionBlock::Kind::Entry:
        close(b.level);
        out_ << "<section class=\"entry\">\n<h" << b.level << " id=\"" << b.id << "\">"
             << inlineHtml(b.text) << "</h" << b.level << ">\n<p class=\"note\">"
             << inlineHtml(b.note) << "</p>\n<p>" << inlineHtml(b.body) << "</p>\n</section>\n";
        break;
      case CompanionBlock::Kind::Paragraph:
        out_ << "<p>" << inlineHtml(b.text) << "</p>\n";
        break;
      case CompanionBlock::Kind::List:
        out_ << "<ul>\n";
        for (const std::string& item : b.items) out_ << "<li>" << inlineHtml(item) << "</li>\n";
        out_ << "</ul>\n";
        break;
      case CompanionBlock::Kind::Table:
        table(b);
        break;
    }
  }

  // A wide table scrolls on a narrow screen: its frame takes the focus, so
  // the keyboard can scroll it too, and is named by the caption.
  void table(const CompanionBlock& t) {
    const std::string caption = "table-" + std::to_string(++tables_);
    out_ << "<section class=\"table\" tabindex=\"0\" aria-labelledby=\"" << caption
         << "\">\n<table>\n<caption id=\"" << caption << "\">" << inlineHtml(t.caption)
         << "</caption>\n<thead>\n<tr>";
    for (const std::string& h : t.header) out_ << "<th scope=\"col\">" << inlineHtml(h) << "</th>";
    out_ << "</tr>\n</thead>\n<tbody>\n";
    for (const std::vector<CompanionCell>& row : t.rows) {
      out_ << "<tr>";
      for (std::size_t i = 0; i < row.size(); ++i) {
        const bool head = static_cast<int>(i) == t.row_header;
        std::string text = cellHtml(row[i].text);
        if (!row[i].link.empty()) text = "<a href=\"#" + row[i].link + "\">" + text + "</a>";
        out_ << (head ? "<th scope=\"row\">" : "<td>") << text << (head ? "</th>" : "</td>");
      }
      out_ << "</tr>\n";
    }
    out_ << "</tbody>\n</table>\n</section>\n";
  }

  const Companion& c_;
  std::ostringstream out_;
  std::vector<int> open_;
  int tables_ = 0;
};

// --- roff -----------------------------------------------------------------------

// The next code point of UTF-8 `s` at *i (advanced past it); a stray byte
// stands for itself.
std::uint32_t nextCodePoint(std::string_view s, std::size_t* i) {
  const unsigned char lead = static_cast<unsigned char>(s[*i]);
  const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || *i + length > s.size()) {
    ++*i;
    return lead;
  }
  std::uint32_t cp = lead & (0x3F >> (length - 1));
  for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[*i + k]) & 0x3F);
  *i += length;
  return cp;
}

// Text for a roff line: the backslash and every character beyond ASCII as
// escapes, so the page reads the same in any locale.
std::string escapeRoff(std::string_view text) {
  static const std::map<std::uint32_t, std::string> kNamed = {
      {0x201C, "\\(lq"}, {0x201D, "\\(rq"}, {0x2018, "\\(oq"}, {0x2019, "\\(cq"}, {0x2013, "\\(en"},
      {0x2014, "\\(em"}, {0x00D7, "\\(mu"}, {'"', "\\(dq"},    {'\\', "\\e"}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t cp = nextCodePoint(text, &i);
    if (const auto it = kNamed.find(cp); it != kNamed.end()) {
      out += it->second;
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\[u%04X]", static_cast<unsigned>(cp));
      out += hex;
    }
  }
  return out;
}

std::string inlineRoff(const std::string& text) {
  std::string out;
  for (const Span& s : spansOf(typeset(text))) {
    const std::string t = escapeRoff(s.text);
    switch (s.kind) {
      case Span::Kind::Text:
        out += t;
        break;
      case Span::Kind::Emphasis:
        out += "\\fI" + t + "\\fR";
        break;
      case Span::Kind::Strong:
      case Span::Kind::Code:
        out += "\\fB" + t + "\\fR";
        break;
    }
  }
  return out;
}

// A file name or command as roff writes it: hyphens as \- so that a copy of
// it from the page works, and never hyphenated at a line's end.
std::string roffPath(std::string_view path) {
  std::string out = "\\%";
  for (const char c : escapeRoff(path)) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

// Text as lines of at most 78 characters, broken at blanks; a line that
// would open with a dot or an apostrophe (a request) is guarded.
std::string roffLines(const std::string& text) {
  std::string out;
  std::string line;
  std::istringstream words(text);
  std::string word;
  const auto flush = [&] {
    if (line.empty()) return;
    if (line[0] == '.' || line[0] == '\'') out += "\\&";
    out += line + '\n';
    line.clear();
  };
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > 78) flush();
    if (!line.empty()) line += ' ';
    line += word;
  }
  flush();
  return out;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A macro's argument in double quotes.
std::string roffArgument(const std::string& text) { return '"' + inlineRoff(text) + '"'; }

class RoffWriter {
 public:
  explicit RoffWriter(const Companion& c) : c_(c) {}

  std::string write(const CompanionEdition& edition) {
    out_ << ".\\\" The Zarnovelle Companion, made by companiontool from the series guide,\n"
         << ".\\\" src/bank/SERIES.md: change the guide, not this page.\n"
         << ".TH ZARNOVELLE\\-COMPANION 6 \"" << escapeRoff(edition.date) << "\" \"zarnovelle "
         << escapeRoff(edition.version) << "\" \"Games\"\n"
         << ".SH NAME\nzarnovelle\\-companion \\- the Zarnovelle Companion, a player\\(cqs guide "
            "to the series\n"
         << ".SH DESCRIPTION\nA player\\(cqs guide to the series that\n.BR zarnovelle (6)\n"
         << "asks about.\n";
    std::size_t i = 0;
    for (; i < c_.blocks.size() && c_.blocks[i].kind != CompanionBlock::Kind::Heading; ++i)
      block(c_.blocks[i]);
    out_ << ".PP\nThe same guide as one web page:\n.IR " << roffPath(edition.html_path) << " .\n";
    for (; i < c_.blocks.size(); ++i) block(c_.blocks[i]);
    out_ << ".SH \"SEE ALSO\"\n.BR zarnovelle (6)\n";
    return out_.str();
  }

 private:
  void block(const CompanionBlock& b) {
    switch (b.kind) {
      case CompanionBlock::Kind::Heading:
        if (b.level == 2) {
          out_ << ".SH " << roffArgument(upper(b.text)) << '\n';
        } else if (b.level == 3) {
          out_ << ".SS " << roffArgument(b.text) << '\n';
        } else {
          out_ << ".PP\n.B " << roffArgument(b.text) << '\n';
        }
        break;
      case CompanionBlock::Kind::Entry:
        // The break puts a short title, such as "Pellam", on a line of its own.
        out_ << ".TP\n.B " << roffArgument(b.text) << "\n.br\n.I " << roffArgument(b.note)
             << "\n.br\n"
             << roffLines(inlineRoff(b.body));
        break;
      case CompanionBlock::Kind::Paragraph:
        out_ << ".PP\n" << roffLines(inlineRoff(b.text));
        break;
      case CompanionBlock::Kind::List:
        for (const std::string& item : b.items)
          out_ << ".IP \\(bu 2\n" << roffLines(inlineRoff(item));
        break;
      case CompanionBlock::Kind::Table:
        if (b.overview) break;  // its entries tell it all
        for (const std::vector<CompanionCell>& row : b.rows) {
          out_ << ".TP\n.B " << roffArgument(row.front().text) << '\n';
          for (std::size_t k = 1; k < row.size(); ++k) {
            if (k > 1) out_ << ".br\n";
            out_ << roffLines(inlineRoff(b.header[k] + ": " + row[k].text));
          }
        }
        break;
    }
  }

  const Companion& c_;
  std::ostringstream out_;
};

}  // namespace

std::string typeset(std::string_view text) {
  std::string out;
  bool open_quote = false;  // after an opening double quote, the next closes
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char before = i == 0 ? ' ' : text[i - 1];
    const char after = i + 1 < text.size() ? text[i + 1] : ' ';
    if (c == '"') {
      // Opens after a blank or an opening bracket, unless one is open already.
      const bool opens = !open_quote && (before == ' ' || before == '(' || before == '[');
      out += opens ? "\xE2\x80\x9C" : "\xE2\x80\x9D";
      open_quote = opens;
    } else if (c == '\'') {
      out += "\xE2\x80\x99";
    } else if (c == '-' && std::isdigit(static_cast<unsigned char>(before)) &&
               std::isdigit(static_cast<unsigned char>(after))) {
      out += "\xE2\x80\x93";
    } else {
      out += c;
    }
  }
  return out;
}

bool buildCompanion(const std::vector<GuideBlock>& guide, std::string_view file,
                    Companion* companion, SourceError* error) {
  companion->blocks.clear();
  Builder builder(file, companion, error);
  if (builder.build(guide)) return true;
  companion->blocks.clear();
  return false;
}

std::string companionHtml(const Companion& companion, const CompanionEdition& edition) {
  return HtmlWriter(companion).write(edition);
}

std::string companionManPage(const Companion& companion, const CompanionEdition& edition) {
  return RoffWriter(companion).write(edition);
}

}  // namespace zarn
