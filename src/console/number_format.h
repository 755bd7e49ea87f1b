// The one number format of the program, both ways. Shown and written as a
// blank or a minus sign, up to 7 significant digits with no zero before the
// point, and one trailing blank: 53 is " 53 ", -7 is "-7 ", 0.5 is " .5 ".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn {

// Values from 1e-7 up to 1e7 print in plain digits; others in the exponent
// form " 1.234568E+07 ", which stays on one line.
std::string formatNumber(float x);

// Reads a number at the start of `text` after leading spaces: an optional
// sign, digits with an optional point, and an optional exponent. Stores the
// characters used (spaces included) in *used. nullopt when there is no
// number there. A magnitude beyond kLargestNumber reads as kLargestNumber
// with its sign, so whatever is read, formatNumber writes a text that reads
// back as the same value (never " Inf ").
std::optional<float> parseNumber(std::string_view text, size_t* used = nullptr);

// The largest magnitude that formatNumber writes and parseNumber reads back
// unchanged: " 3.402823E+38 ".
inline constexpr float kLargestNumber = 3.402823e38f;

}  // namespace zarn
