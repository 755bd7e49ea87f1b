/*
 * Draws a screen image as coloured terminal text or as a standalone HTML page. Both renderers walk
 * the cells row by row, split the attribute into foreground, background and blink, and share the
 * palette and the glyph conversion. The terminal text carries colour state from one cell to the
 * next, whereas the page gives each cell its own span and classes.
 */
#include "screen_render.h"

#include <array>

#include "console/cp437.h"

namespace zarn {
namespace {

// The PC's 16 colours: the standard VGA text palette (brown, not dark
// yellow, at 6) and the SGR codes of the terminal colours that stand for them.
struct PcColor {
  const char* rgb;
  int sgr_fg;
  int sgr_bg;  // the background only ever uses colours 0-7
};
// The index is the PC colour number, so the order matters. The PC counts blue as 1 and red as 4,
// SGR the other way round: entry 1 is 34 and entry 4 is 31. Bright colours are 60 above their dark
// partners.
constexpr std::array<PcColor, 16> kPalette = {{
    {"#000000", 30, 40},
    {"#0000AA", 34, 44},
    {"#00AA00", 32, 42},
    {"#00AAAA", 36, 46},
    {"#AA0000", 31, 41},
    {"#AA00AA", 35, 45},
    {"#AA5500", 33, 43},
    {"#AAAAAA", 37, 47},
    {"#555555", 90, 100},
    {"#5555FF", 94, 104},
    {"#55FF55", 92, 102},
    {"#55FFFF", 96, 106},
    {"#FF5555", 91, 101},
    {"#FF55FF", 95, 105},
    {"#FFFF55", 93, 103},
    {"#FFFFFF", 97, 107},
}};

// The glyph of a cell as UTF-8; bytes 0 and 255 are blanks.
std::string glyphOf(unsigned char byte) {
  std::string out;
  // Byte 255 is a no-break space in code page 437; a plain space is written for it.
  appendUtf8(out, byte == 255 ? U' ' : cp437ToUnicode(byte));
  return out;
}

// Block characters that the page draws as boxes of the foreground colour:
// fonts leave gaps between them that the PC's did not.
const char* blockClass(unsigned char byte) {
  // The letters are class names in the page's style sheet. "a" needs no rule of its own, because a
  // plain box already fills the cell.
  switch (byte) {
    case 219:
      return "a";  // full block
    case 220:
      return "d";  // lower half
    case 221:
      return "l";  // left half
    case 222:
      return "r";  // right half
    case 223:
      return "t";  // upper half
    default:
      return nullptr;
  }
}

void appendEscaped(std::string& out, std::string_view text) {
  // Going byte by byte is sound for UTF-8, as the bytes of a longer character are all above 127
  // and never match these cases.
  for (char c : text) {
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
}

}  // namespace

std::string renderAnsi(const ScreenCells& cells) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    // No attribute equals -1, so each row starts with a colour code. It has to, since the row
    // before ended in a reset.
    int last_attr = -1;
    for (int col = 0; col < kCols; ++col) {
      const Cell& cell = cells[row * kCols + col];
      if (cell.attr != last_attr) {
        // The leading 0 clears what the last code set; otherwise blinking would carry on into
        // cells that do not blink. Attribute 0x8E gives 0;93;40;5.
        out += "\x1b[0;";
        out += std::to_string(kPalette[attrForeground(cell.attr)].sgr_fg);
        out += ';';
        out += std::to_string(kPalette[attrBackground(cell.attr)].sgr_bg);
        if (attrBlinks(cell.attr)) out += ";5";
        out += 'm';
        last_attr = cell.attr;
      }
      out += glyphOf(cell.ch);
    }
    // Resetting before the line end keeps the background colour from spilling past column 80.
    out += "\x1b[0m\n";
  }
  return out;
}

std::string renderHtml(const ScreenCells& cells, std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  appendEscaped(out, title);
  out +=
      "</title>\n<style>\n"
      "html,body{margin:0;padding:0;background:#000}\n"
      ".screen{display:grid;grid-template-columns:repeat(80,9px);"
      "grid-template-rows:repeat(25,16px);width:720px;height:400px;"
      "font:15px/16px \"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,monospace}\n"
      ".screen>span{position:relative;overflow:hidden;white-space:pre;text-align:center}\n"
      ".screen b{font-weight:inherit}\n"
      ".screen i{position:absolute;inset:0;background:currentColor}\n"
      ".screen i.d{top:50%}.screen i.t{bottom:50%}.screen i.l{right:50%}.screen i.r{left:50%}\n"
      ".k>*{animation:blink 1.07s step-end infinite}\n"
      ".still .k>*{animation:none}\n"
      "@keyframes blink{50%{visibility:hidden}}\n";
  for (int i = 0; i < 16; ++i) {
    out += ".f" + std::to_string(i) + "{color:" + kPalette[i].rgb + "}";
    // Three bits hold the background, so classes above g7 would have no use.
    if (i < 8) out += ".g" + std::to_string(i) + "{background:" + kPalette[i].rgb + "}";
    out += '\n';
  }
  out +=
      "</style>\n<script>if(location.hash==\"#still\")"
      "document.documentElement.className=\"still\"</script>\n</head>\n<body>\n"
      "<div class=\"screen\">\n";
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const Cell& cell = cells[row * kCols + col];
      out += "<span class=\"f" + std::to_string(attrForeground(cell.attr)) + " g" +
             std::to_string(attrBackground(cell.attr));
      if (attrBlinks(cell.attr)) out += " k";
      out += "\">";
      // The box takes its colour from the span's f class through currentColor.
      if (const char* block = blockClass(cell.ch)) {
        out += "<i class=\"";
        out += block;
        out += "\"></i>";
      } else if (attrBlinks(cell.attr)) {
        // The blink rule hides the children of a cell, not the cell, so the background stays
        // visible. Bare text is no element and needs this wrapper; a block's box already is one.
        out += "<b>";
        appendEscaped(out, glyphOf(cell.ch));
        out += "</b>";
      } else {
        appendEscaped(out, glyphOf(cell.ch));
      }
      out += "</span>";
    }
    // White space between the items of a grid takes up no cell, so this only makes the page source
    // readable.
    out += '\n';
  }
  out += "</div>\n</body>\n</html>\n";
  return out;
}

}  // namespace zarn
