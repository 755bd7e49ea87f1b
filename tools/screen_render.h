// Two ways to look at a screen image outside the game: in the terminal and
// as a web page. Both show every byte through the one code page 437 table and
// the 16 PC colours.
#pragma once

#include <string>
#include <string_view>

#include "screen_source.h"

namespace zarn {

// 25 lines of UTF-8 with SGR colour codes (30-37/90-97 foreground, 40-47
// background, 5 blink), each ending in a colour reset and LF. Needs only a
// terminal with 16 colours and a font that has the glyphs.
std::string renderAnsi(const ScreenCells& cells);

// A standalone HTML page that shows the image as a PC screen of 9 x 16 pixel
// cells (720 x 400 CSS pixels, nothing around it): the PC palette, block
// characters drawn as exact boxes so they join without seams, and blinking
// cells blinking. Opened with "#still" after its name, nothing blinks (for
// screenshots). `title` is the page's title.
std::string renderHtml(const ScreenCells& cells, std::string_view title);

}  // namespace zarn
