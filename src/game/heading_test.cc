#include "game/heading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "testing/game_test_support.h"

namespace zarn {
namespace {

struct HeadingCase {
  int length;
  int resting_column;
};

class HeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingTest, RestsAtItsColumnOnAnOtherwiseCleanRow) {
  ScriptedGame game;
  Console& c = game.console;
  c.setColor(14, 0);
  c.locate(6, 2);
  c.printText(std::string(77, 'x'));  // whatever stood there before
  std::string heading;
  for (int i = 0; i < GetParam().length; ++i) heading += static_cast<char>('A' + i % 26);

  slideInHeading(game.app, heading);

  const Screen& s = c.screen();
  EXPECT_EQ(s.rowUtf8(6), composeRow({{GetParam().resting_column, heading}}));
  for (int i = 0; i < GetParam().length; ++i) {
    EXPECT_EQ(s.at(6, GetParam().resting_column + i).attr, 0x09) << i;
  }
  ASSERT_FALSE(game.platform.tones().empty());
  EXPECT_EQ(game.platform.tones()[0].hz, 680);
  EXPECT_DOUBLE_EQ(game.platform.tones()[0].duration, 1 / kTicksPerSecond);
}

INSTANTIATE_TEST_SUITE_P(Lengths, HeadingTest,
                         ::testing::Values(HeadingCase{7, 36}, HeadingCase{6, 37},
                                           HeadingCase{18, 31}, HeadingCase{1, 39},
                                           HeadingCase{4, 38}, HeadingCase{75, 2}),
                         [](const auto& info) { return std::to_string(info.param.length); });

// Two copies in blue close in on each other, leaving their outer characters
// behind, until the wipe takes the trails away.
TEST(HeadingSlideTest, TwoCopiesMeetLeavingTrails) {
  ScriptedGame game;
  game.platform.setPrintPace(0.001);
  game.platform.record = true;
  slideInHeading(game.app, "ABCDEFG");
  game.platform.present(game.console.screen());

  const auto& shown = game.platform.row6;
  // After the first pass: the copies at columns 2 and 70.
  EXPECT_THAT(shown, ::testing::Contains(composeRow({{2, "ABCDEFG"}, {70, "ABCDEFG"}})));
  // After the last pass, before the wipe: the copies at 35 and 37 and the
  // trails, "A" from column 2, "G" up to column 76.
  EXPECT_THAT(
      shown,
      ::testing::Contains(composeRow(
          {{2, std::string(33, 'A')}, {35, "AB"}, {37, "ABCDEFG"}, {44, std::string(33, 'G')}})));
  // The wipe, from both ends inwards.
  EXPECT_THAT(
      shown,
      ::testing::Contains(composeRow(
          {{6, std::string(29, 'A')}, {35, "AB"}, {37, "ABCDEFG"}, {44, std::string(31, 'G')}})));
  // The wipe done: only the right copy's last print, one column right of
  // where the heading settles.
  EXPECT_THAT(shown, ::testing::Contains(composeRow({{37, "ABCDEFG"}})));
  EXPECT_EQ(shown.back(), composeRow({{36, "ABCDEFG"}}));
  EXPECT_EQ(attrForeground(game.platform.presented().at(6, 36).attr), 9);
}

}  // namespace
}  // namespace zarn
