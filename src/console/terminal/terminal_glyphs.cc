/*
 * Finds something showable for a code page 437 byte when its own glyph is not available. Two
 * constant tables carry the data: one gives each byte a line-drawing code and an ASCII character,
 * the other lists similar Unicode shapes for some bytes. glyphInFont() walks from the best match
 * to the plainest, asking a font predicate at each step until it reaches ASCII, which needs no
 * asking. terminalFont() makes that predicate, from the glyph list linuxConsoleGlyphs() reads from
 * the console or, failing that, as one that accepts everything.
 */
#include "console/terminal/terminal_glyphs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#if defined(__linux__)
#include <linux/kd.h>
#include <sys/ioctl.h>
#endif

#include "console/cp437.h"

namespace zarn {
namespace {

struct Entry {
  unsigned char byte;
  char acs;
  char ascii;
};

// Double lines fall back to the single line-drawing set, shades to the
// stipple, blocks to the solid block.
constexpr Entry kEntries[] = {
    // The PC's pictures in bytes 1-31 and 127.
    {0x01, 0, 'o'},
    {0x02, 0, 'o'},
    {0x03, 0, 'v'},
    {0x04, '`', '*'},
    {0x05, 0, '*'},
    {0x06, 0, '*'},
    {0x07, '~', '*'},
    {0x08, 0, '#'},
    {0x09, 0, 'o'},
    {0x0A, 0, 'O'},
    {0x0B, 0, 'm'},
    {0x0C, 0, 'f'},
    {0x0D, 0, 'd'},
    {0x0E, 0, 'd'},
    {0x0F, 0, '*'},
    {0x10, '+', '>'},
    {0x11, ',', '<'},
    {0x12, 0, '|'},
    {0x13, 0, '!'},
    {0x14, 0, 'P'},
    {0x15, 0, 'S'},
    {0x16, 0, '='},
    {0x17, 0, '|'},
    {0x18, '-', '^'},
    {0x19, '.', 'v'},
    {0x1A, '+', '>'},
    {0x1B, ',', '<'},
    {0x1C, 'm', 'L'},
    {0x1D, 0, '-'},
    {0x1E, '-', '^'},
    {0x1F, '.', 'v'},
    {0x7F, 0, '^'},
    // Letters with accents, currency and punctuation.
    {0x80, 0, 'C'},
    {0x81, 0, 'u'},
    {0x82, 0, 'e'},
    {0x83, 0, 'a'},
    {0x84, 0, 'a'},
    {0x85, 0, 'a'},
    {0x86, 0, 'a'},
    {0x87, 0, 'c'},
    {0x88, 0, 'e'},
    {0x89, 0, 'e'},
    {0x8A, 0, 'e'},
    {0x8B, 0, 'i'},
    {0x8C, 0, 'i'},
    {0x8D, 0, 'i'},
    {0x8E, 0, 'A'},
    {0x8F, 0, 'A'},
    {0x90, 0, 'E'},
    {0x91, 0, 'a'},
    {0x92, 0, 'A'},
    {0x93, 0, 'o'},
    {0x94, 0, 'o'},
    {0x95, 0, 'o'},
    {0x96, 0, 'u'},
    {0x97, 0, 'u'},
    {0x98, 0, 'y'},
    {0x99, 0, 'O'},
    {0x9A, 0, 'U'},
    {0x9B, 0, 'c'},
    {0x9C, '}', 'L'},
    {0x9D, 0, 'Y'},
    {0x9E, 0, 'P'},
    {0x9F, 0, 'f'},
    {0xA0, 0, 'a'},
    {0xA1, 0, 'i'},
    {0xA2, 0, 'o'},
    {0xA3, 0, 'u'},
    {0xA4, 0, 'n'},
    {0xA5, 0, 'N'},
    {0xA6, 0, 'a'},
    {0xA7, 0, 'o'},
    {0xA8, 0, '?'},
    {0xA9, 0, '-'},
    {0xAA, 0, '-'},
    {0xAB, 0, '%'},
    {0xAC, 0, '%'},
    {0xAD, 0, '!'},
    {0xAE, 0, '<'},
    {0xAF, 0, '>'},
    // Shades, box drawing and blocks.
    {0xB0, 'a', '#'},
    {0xB1, 'a', '#'},
    {0xB2, 'a', '#'},
    {0xB3, 'x', '|'},
    {0xB4, 'u', '+'},
    {0xB5, 'u', '+'},
    {0xB6, 'u', '+'},
    {0xB7, 'k', '+'},
    {0xB8, 'k', '+'},
    {0xB9, 'u', '+'},
    {0xBA, 'x', '|'},
    {0xBB, 'k', '+'},
    {0xBC, 'j', '+'},
    {0xBD, 'j', '+'},
    {0xBE, 'j', '+'},
    {0xBF, 'k', '+'},
    {0xC0, 'm', '+'},
    {0xC1, 'v', '+'},
    {0xC2, 'w', '+'},
    {0xC3, 't', '+'},
    {0xC4, 'q', '-'},
    {0xC5, 'n', '+'},
    {0xC6, 't', '+'},
    {0xC7, 't', '+'},
    {0xC8, 'm', '+'},
    {0xC9, 'l', '+'},
    {0xCA, 'v', '+'},
    {0xCB, 'w', '+'},
    {0xCC, 't', '+'},
    {0xCD, 'q', '='},
    {0xCE, 'n', '+'},
    {0xCF, 'v', '+'},
    {0xD0, 'v', '+'},
    {0xD1, 'w', '+'},
    {0xD2, 'w', '+'},
    {0xD3, 'm', '+'},
    {0xD4, 'm', '+'},
    {0xD5, 'l', '+'},
    {0xD6, 'l', '+'},
    {0xD7, 'n', '+'},
    {0xD8, 'n', '+'},
    {0xD9, 'j', '+'},
    {0xDA, 'l', '+'},
    {0xDB, '0', '#'},
    {0xDC, '0', '#'},
    {0xDD, '0', '#'},
    {0xDE, '0', '#'},
    {0xDF, '0', '#'},
    // Greek letters and mathematics.
    {0xE0, 0, 'a'},
    {0xE1, 0, 'B'},
    {0xE2, 0, 'G'},
    {0xE3, '{', 'n'},
    {0xE4, 0, 'E'},
    {0xE5, 0, 's'},
    {0xE6, 0, 'u'},
    {0xE7, 0, 't'},
    {0xE8, 0, 'O'},
    {0xE9, 0, 'O'},
    {0xEA, 0, 'O'},
    {0xEB, 0, 'd'},
    {0xEC, 0, '8'},
    {0xED, 0, 'o'},
    {0xEE, 0, 'e'},
    {0xEF, 0, 'n'},
    {0xF0, 0, '='},
    {0xF1, 'g', '+'},
    {0xF2, 'z', '>'},
    {0xF3, 'y', '<'},
    {0xF4, 0, '('},
    {0xF5, 0, ')'},
    {0xF6, 0, '/'},
    {0xF7, 0, '~'},
    {0xF8, 'f', 'o'},
    {0xF9, '~', '.'},
    {0xFA, '~', '.'},
    {0xFB, 0, 'v'},
    {0xFC, 0, 'n'},
    {0xFD, 0, '2'},
    {0xFE, 0, '#'},
};

// Runs at compile time. Bytes that neither loop touches, 0 and 255, keep NarrowGlyph's defaults
// and so come out as blanks. The rows of kEntries lie outside 0x20..0x7E, so they do not overwrite
// the ASCII bytes; a row added inside that range would.
constexpr std::array<NarrowGlyph, 256> buildTable() {
  std::array<NarrowGlyph, 256> table{};
  for (int b = 0x20; b < 0x7F; ++b) table[b] = {0, static_cast<char>(b)};
  for (const Entry& e : kEntries) table[e.byte] = {e.acs, e.ascii};
  return table;
}

// Has 256 entries so that an unsigned char can index it without a range check.
constexpr std::array<NarrowGlyph, 256> kTable = buildTable();

// Unicode shapes near a glyph, nearest first, for fonts that lack it
// (the Linux console's fonts lack some of the pictures, half blocks and
// shades). The line-drawing set and the ASCII stand-in follow them.
struct Near {
  unsigned char byte;
  std::u32string_view glyphs;
};
// The order within each string matters, as the first glyph the font has is taken. Byte 0xDC, the
// lower half block, tries three lower partial blocks before settling for the full one. Bytes
// without a row go straight on to the line-drawing set.
constexpr Near kNear[] = {
    {0x01, U"☻●"},  {0x02, U"☺●"},  {0x03, U"♡"},    {0x04, U"◆⋄"},   {0x05, U"♧"},   {0x06, U"♤"},
    {0x07, U"·∙"},  {0x08, U"█■"},  {0x09, U"◦°"},   {0x0A, U"█■"},   {0x0D, U"♫"},   {0x0E, U"♪"},
    {0x0F, U"¤"},   {0x10, U"▶▸→"}, {0x11, U"◀◂←"},  {0x12, U"↨"},    {0x16, U"■▄─"}, {0x17, U"↕"},
    {0x1E, U"▴↑"},  {0x1F, U"▾↓"},  {0xA9, U"¬"},    {0xAA, U"⌐"},    {0xB0, U"▒"},   {0xB1, U"░▓"},
    {0xB2, U"▒█░"}, {0xDB, U"▓■"},  {0xDC, U"▃▂▁█"}, {0xDD, U"▍▎▏█"}, {0xDE, U"▕█"},  {0xDF, U"▔█"},
    {0xE1, U"β"},   {0xE4, U"∑"},   {0xE6, U"μ"},    {0xEA, U"Ω"},    {0xED, U"ϕø"},  {0xEE, U"∈"},
    {0xF9, U"·•"},  {0xFA, U"∙•"},  {0xFE, U"█▪"},
};

// Gives an empty view for a byte without a row, so the caller's loop simply does not run. The
// views point at string literals and stay valid.
std::u32string_view nearOf(unsigned char byte) {
  for (const Near& n : kNear) {
    if (n.byte == byte) return n.glyphs;
  }
  return {};
}

// The Unicode glyph of a VT100 line-drawing code, or 0.
char32_t lineDrawingGlyph(char acs) {
  // The two strings are parallel: the position of a code in the first picks the glyph in the
  // second. 'q' is at index 9, and so is the horizontal line. A code added to one needs its glyph
  // at the same place in the other.
  constexpr std::string_view kCodes = "`afgjklmnqtuvwxyz{}~,+.-0";
  constexpr std::u32string_view kGlyphs = U"◆▒°±┘┐┌└┼─├┤┴┬│≤≥π£·←→↓↑█";
  size_t at = kCodes.find(acs);
  return acs != 0 && at != std::string_view::npos ? kGlyphs[at] : 0;
}

}  // namespace

NarrowGlyph narrowGlyph(unsigned char byte) { return kTable[byte]; }

char32_t glyphInFont(unsigned char byte, const FontHas& has) {
  // Bytes 0 and 255 are drawn as blanks, so they become a space here and are not looked up.
  const char32_t own = byte == 0 || byte == 255 ? U' ' : cp437ToUnicode(byte);
  if (has(own)) return own;
  for (char32_t c : nearOf(byte)) {
    if (has(c)) return c;
  }
  const NarrowGlyph narrow = kTable[byte];
  if (char32_t line = lineDrawingGlyph(narrow.acs); line != 0 && has(line)) return line;
  // The last resort is returned without asking `has`, so the function gives a drawable character
  // even for a font that claims to have nothing.
  return static_cast<unsigned char>(narrow.ascii);
}

std::optional<std::vector<char32_t>> linuxConsoleGlyphs(int fd) {
#if defined(__linux__)
  // Asked with too little room, the console says how many entries it has;
  // the map may change in between, so ask a few times.
  std::vector<unipair> pairs;
  // The first pass offers no room and normally fails with ENOMEM but learns the count; the second
  // fetches the map. The third is for a map that grew between the two.
  for (int attempt = 0; attempt < 3; ++attempt) {
    unimapdesc desc{};
    // The cast loses nothing, since the size is either 0 or a count that came from entry_ct
    // itself.
    desc.entry_ct = static_cast<unsigned short>(pairs.size());
    desc.entries = pairs.empty() ? nullptr : pairs.data();
    if (ioctl(fd, GIO_UNIMAP, &desc) == 0) {
      std::vector<char32_t> glyphs;
      // Bounded by both numbers: the map may have shrunk since it was measured, and entries beyond
      // what was allocated must not be read.
      for (size_t i = 0; i < desc.entry_ct && i < pairs.size(); ++i) {
        glyphs.push_back(pairs[i].unicode);
      }
      // terminalFont() looks glyphs up by binary search, which needs them in order. Duplicates do
      // no harm there.
      std::sort(glyphs.begin(), glyphs.end());
      return glyphs;
    }
    // Any other error means the descriptor cannot answer, as with a pipe, and a count of 0 gives
    // no size to retry with.
    if (errno != ENOMEM || desc.entry_ct == 0) return std::nullopt;
    pairs.assign(desc.entry_ct, unipair{});
  }
#else
  (void)fd;
#endif
  // Reached when all three attempts ran short of room, and on systems other than Linux.
  return std::nullopt;
}

FontHas terminalFont(int fd, const char* term) {
  const FontHas everything = [](char32_t) { return true; };
  // The null test has to come first, because a string_view must not be built from a null pointer.
  // Only the first five characters count, so "linux-16color" is asked too.
  if (term == nullptr || std::string_view(term).substr(0, 5) != "linux") return everything;
  std::optional<std::vector<char32_t>> glyphs = linuxConsoleGlyphs(fd);
  // An empty map would reject every glyph beyond ASCII, so it is treated like no answer.
  if (!glyphs || glyphs->empty()) return everything;
  // The list moves into the predicate, which then depends neither on the descriptor nor on later
  // changes of the console font. ASCII is accepted without a search, whatever the map says.
  return [glyphs = std::move(*glyphs)](char32_t c) {
    return c < 0x80 || std::binary_search(glyphs.begin(), glyphs.end(), c);
  };
}

}  // namespace zarn
