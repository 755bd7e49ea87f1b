/*
 * Checks both directions of the number format against tables, then joins them: a value that is
 * read, written and read again must come back equal. The comparisons are exact, without a
 * tolerance, because a saved number must not drift from one round to the next.
 */
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarn {
namespace {

TEST(NumberFormatTest, Formats) {
  const struct {
    float x;
    const char* text;
  } cases[] = {
      {53, " 53 "},
      {-7, "-7 "},
      {0, " 0 "},
      {10000, " 10000 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {100, " 100 "},
      {1250, " 1250 "},
      {1234567, " 1234567 "},
      {3.14159265f, " 3.141593 "},  // 7 significant digits
      {9999999, " 9999999 "},
      {12345678, " 1.234568E+07 "},  // more than 7 digits: exponent form
      {1e-9f, " 1E-09 "},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.x), c.text) << c.x;
}

// The count includes leading spaces but not what follows the number: " 1250 " uses 5 characters,
// and "1,2" stops at the comma after 1.
TEST(NumberFormatTest, ParsesTheFormsTheFilesHold) {
  const struct {
    const char* text;
    std::optional<float> value;
    size_t used;
  } cases[] = {
      {"1", 1, 1},
      {"  1.0", 1, 5},
      {"0", 0, 1},
      {" 1250 ", 1250, 5},
      {"-7 ", -7, 2},
      {"1,2", 1, 1},
      {".5", 0.5f, 2},
      {"1E+07", 1e7f, 5},
      {"2 3", 2, 1},
      {"", std::nullopt, 0},
      {"  ", std::nullopt, 2},
      {"abc", std::nullopt, 0},
      {"-", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    size_t used = 99;
    EXPECT_EQ(parseNumber(c.text, &used), c.value) << '"' << c.text << '"';
    if (c.value) {
      EXPECT_EQ(used, c.used) << '"' << c.text << '"';
    }
  }
}

TEST(NumberFormatTest, WholeScoresRoundTrip) {
  // Whole numbers of up to 7 digits are exact in a float and print without an exponent, so nothing
  // is rounded on the way.
  for (float x : {0.f, 10.f, 990.f, 10000.f, 123456.f, -1.f}) {
    EXPECT_EQ(parseNumber(formatNumber(x)), x);
  }
}

// What the reader takes in, the writer writes out as text that reads back as
// the same value: no value read is ever shown or saved as " Inf ".
TEST(NumberFormatTest, ValuesOutOfRangeReadAsTheLargestThatRoundTrips) {
  // Forty nines are about 1E+40, which a double holds but a float does not.
  const std::string forty(40, '9');
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {forty, " 3.402823E+38 "},
      {"-" + forty, "-3.402823E+38 "},
      {"1E+400", " 3.402823E+38 "},
      {"3.4028235E+38", " 3.402823E+38 "},
      {"1E-50", " 0 "},
      {"1E-40", " 9.999946E-41 "},
      {"3.402823E+38", " 3.402823E+38 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<float> read = parseNumber(c.text);
    // Stops here when nothing was read, as the lines below dereference the result.
    ASSERT_TRUE(read);
    EXPECT_TRUE(std::isfinite(*read));
    // Tiny values are not clamped: 1E-50 becomes zero as a float, and 1E-40 becomes the nearest
    // float that exists there, which shows as 9.999946E-41.
    EXPECT_EQ(formatNumber(*read), c.shown);
    EXPECT_EQ(parseNumber(formatNumber(*read)), *read);
  }
  EXPECT_EQ(kLargestNumber, *parseNumber(formatNumber(kLargestNumber)));
}

}  // namespace
}  // namespace zarn
