/*
 * Turns floats into text and back. formatNumber rounds to 7 digits through the exponent form, then
 * chooses between plain digits and an exponent by the rounded value. parseNumber checks the syntax
 * itself and gives strtod only the accepted characters, so words such as "inf" are no numbers
 * here.
 */
#include "console/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zarn {

namespace {

// Drops trailing zeros of a fraction, the point itself when nothing follows
// it, and the zero before the point (".5", not "0.5").
std::string trimDigits(std::string digits) {
  // Without a point the zeros are part of the value: 1000000 is printed with no decimals and must
  // stay whole.
  if (digits.find('.') != std::string::npos) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (!digits.empty() && digits.back() == '.') digits.pop_back();
  }
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  if (digits.empty()) digits = "0";
  return digits;
}

}  // namespace

std::string formatNumber(float x) {
  if (std::isnan(x)) return " NaN ";
  if (std::isinf(x)) return x < 0 ? "-Inf " : " Inf ";
  // Negative zero takes the blank, so it shows as " 0 ".
  std::string sign = std::signbit(x) && x != 0 ? "-" : " ";
  double a = std::fabs(static_cast<double>(x));
  char buf[64];
  std::string body;
  if (a == 0) {
    body = "0";
  } else {
    // Round to 7 significant digits first, then decide the form on the
    // rounded value, so 9999999.6 becomes 1E+07 and not "10000000".
    std::snprintf(buf, sizeof buf, "%.6e", a);
    double rounded = std::strtod(buf, nullptr);
    if (rounded >= 1e-7 && rounded < 1e7) {
      int exponent = static_cast<int>(std::floor(std::log10(rounded)));
      // Keeps 7 significant digits: 1250 has exponent 3, so 3 decimals give "1250.000", trimmed to
      // "1250"; 0.5 has exponent -1, so 7 decimals give "0.5000000", trimmed to ".5".
      int decimals = std::max(0, 6 - exponent);
      std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
      body = trimDigits(buf);
    } else {
      std::string mantissa(buf, std::string(buf).find('e'));
      int exponent = std::atoi(std::string(buf).substr(std::string(buf).find('e') + 1).c_str());
      std::snprintf(buf, sizeof buf, "E%+03d", exponent);
      body = trimDigits(mantissa) + buf;
    }
  }
  return sign + body + " ";
}

std::optional<float> parseNumber(std::string_view text, size_t* used) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-" do
  // not.
  if (digits == 0) {
    if (used) *used = start;
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    size_t exp_digits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++exp_digits;
    // An exponent letter with no digits after it is left unread: "2E+" gives 2 with one character
    // used.
    if (exp_digits > 0) i = j;
  }
  std::string number(text.substr(start, i - start));
  // strtod does not know the exponent letter D.
  for (char& c : number) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  if (used) *used = i;
  double value = std::strtod(number.c_str(), nullptr);
  // Clamped while still a double, since "1E+400" comes back from strtod as infinity and other
  // large values would not fit a float.
  if (std::fabs(value) > kLargestNumber) return std::copysign(kLargestNumber, value);
  return static_cast<float>(value);
}

}  // namespace zarn
