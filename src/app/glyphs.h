// The code page 437 line-drawing bytes the screens draw with, by name.
#pragma once

#include <string_view>

namespace zarn::glyph {

// Single lines.
inline constexpr std::string_view kSingleHorizontal = "\xC4";   // ─
// Each literal is a single byte, so a string's size() is also its width in columns. Typed as
// UTF-8, the same characters would take three bytes each and throw widths and centring off.
inline constexpr std::string_view kSingleVertical = "\xB3";     // │
inline constexpr std::string_view kSingleTopLeft = "\xDA";      // ┌
inline constexpr std::string_view kSingleTopRight = "\xBF";     // ┐
inline constexpr std::string_view kSingleBottomLeft = "\xC0";   // └
inline constexpr std::string_view kSingleBottomRight = "\xD9";  // ┘
// Left is the side of the frame the tee sits in, not the way its arm points: ├ joins a left edge
// to a rule running right.
inline constexpr std::string_view kSingleTeeLeft = "\xC3";      // ├
inline constexpr std::string_view kSingleTeeRight = "\xB4";     // ┤
inline constexpr std::string_view kSingleCross = "\xC5";        // ┼

// Double lines.
inline constexpr std::string_view kDoubleHorizontal = "\xCD";   // ═
inline constexpr std::string_view kDoubleVertical = "\xBA";     // ║
inline constexpr std::string_view kDoubleTopLeft = "\xC9";      // ╔
inline constexpr std::string_view kDoubleTopRight = "\xBB";     // ╗
inline constexpr std::string_view kDoubleBottomLeft = "\xC8";   // ╚
inline constexpr std::string_view kDoubleBottomRight = "\xBC";  // ╝

// Double across, single down: the game board's frame.
inline constexpr std::string_view kMixedTopLeft = "\xD5";      // ╒
// The arm across is double and the arm down single, so these corners join kDoubleHorizontal and
// kSingleVertical without a gap.
inline constexpr std::string_view kMixedTopRight = "\xB8";     // ╕
inline constexpr std::string_view kMixedBottomLeft = "\xD4";   // ╘
inline constexpr std::string_view kMixedBottomRight = "\xBE";  // ╛
// The inward arm is double too, so a divider between the two tees needs kDoubleHorizontal.
inline constexpr std::string_view kMixedTeeLeft = "\xC6";      // ╞
inline constexpr std::string_view kMixedTeeRight = "\xB5";     // ╡

// The countdown's marks.
inline constexpr std::string_view kRightPointer = "\x10";  // ►

}  // namespace zarn::glyph
