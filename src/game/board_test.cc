#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/game_test_support.h"

namespace zarn {
namespace {

// The fill is a string because a box character takes three bytes in UTF-8: a full row is 80 cells
// but 240 bytes.
std::string line(std::string_view left, std::string_view fill, std::string_view right) {
  std::string row(left);
  for (int i = 0; i < 78; ++i) row += fill;
  return row + std::string(right);
}

struct BoardCase {
  bool color;
  // The background is in the high four bits: 15 on 1 gives 0x1F, 7 on 0 gives 0x07.
  unsigned char frame_attr;
};

class BoardTest : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BoardTest, FrameStatusAreaAndMarksAtThePrompt) {
  ScriptedGame game(GetParam().color);
  game.plan = [](int) { return Answer::press({"q"}, 0, 0.5); };
  ASSERT_TRUE(game.play().returned);
  // A second prompt would mean that q had not ended the game; with none, prompts[0] could not be
  // read.
  ASSERT_EQ(game.prompts.size(), 1u);
  const Screen& s = game.prompts[0].screen;

  EXPECT_EQ(s.rowUtf8(1), line("╒", "═", "╕"));
  EXPECT_EQ(s.rowUtf8(5), line("╞", "═", "╡"));
  EXPECT_EQ(s.rowUtf8(23), line("╘", "═", "╛"));
  EXPECT_EQ(s.rowUtf8(24), std::string(80, ' '));
  for (int row = 2; row <= 22; ++row) {
    if (row == 5) continue;
    EXPECT_EQ(cellsAt(s, row, 1, 1), "│") << row;
    EXPECT_EQ(cellsAt(s, row, 80, 1), "│") << row;
  }
  for (int col = 1; col <= 80; ++col) {
    for (int row : {1, 5, 23}) EXPECT_EQ(s.at(row, col).attr, GetParam().frame_attr) << row;
  }
  EXPECT_EQ(s.at(12, 1).attr, GetParam().frame_attr);
  EXPECT_EQ(s.at(12, 80).attr, GetParam().frame_attr);

  // Labels in red, counters in light blue, the same on both displays.
  EXPECT_EQ(
      s.rowUtf8(2),
      composeRow(
          {{1, "│"}, {3, "Score: "}, {10, " 0 "}, {64, "Free Misses:"}, {76, " 3 "}, {80, "│"}}));
  EXPECT_EQ(
      s.rowUtf8(3),
      composeRow(
          {{1, "│"}, {3, "Question #:"}, {14, " 1 "}, {64, "Correct:"}, {72, " 0 "}, {80, "│"}}));
  EXPECT_EQ(s.at(2, 3).attr, 0x04);
  EXPECT_EQ(s.at(3, 64).attr, 0x04);
  // The counters are probed one column past their start, on the digit itself, since each begins
  // with a space.
  EXPECT_EQ(s.at(2, 11).attr, 0x09);
  EXPECT_EQ(s.at(2, 77).attr, 0x09);
  EXPECT_EQ(s.at(3, 15).attr, 0x09);
  EXPECT_EQ(s.at(3, 73).attr, 0x09);

  std::string marks;
  for (int i = 0; i < 50; ++i) marks += "►";
  EXPECT_EQ(s.rowUtf8(4), composeRow({{1, "│"}, {15, marks}, {80, "│"}}));
  // Mark 10 covers columns 60 to 64 in colour 10. All ten still stand because q comes at 0.5 s,
  // before the first tick at 4 s.
  for (int mark = 1; mark <= 10; ++mark) {
    for (int col = 5 * mark + 10; col < 5 * mark + 15; ++col) {
      EXPECT_EQ(s.at(4, col).attr, mark) << col;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, BoardTest,
                         ::testing::Values(BoardCase{true, 0x1F}, BoardCase{false, 0x07}),
                         [](const auto& info) {
                           return std::string(info.param.color ? "Color" : "Mono");
                         });

// The top line grows from the middle outwards; then the top corners, the
// sides from the top down, the other corners, and the bottom line and the
// divider from both ends inwards.
TEST(BoardOrderTest, FrameIsDrawnInItsOrder) {
  ScriptedGame game;
  game.platform.record = true;
  game.platform.watched = &game.console.screen();
  game.plan = [](int) { return Answer::press({"q"}, 0, 0.5); };
  ASSERT_TRUE(game.play().returned);

  std::vector<std::pair<int, int>> expected = {{1, 40}};
  for (int i = 1; i <= 39; ++i) {
    expected.push_back({1, 40 - i});
    expected.push_back({1, 40 + i});
  }
  expected.push_back({1, 1});  // the corner over the line's last stroke
  expected.push_back({1, 80});
  for (int i = 1; i <= 22; ++i) {
    expected.push_back({1 + i, 1});
    expected.push_back({1 + i, 80});
  }
  for (auto cell : {std::pair{23, 1}, {23, 80}, {5, 1}, {5, 80}}) expected.push_back(cell);
  for (int i = 1; i <= 39; ++i) {
    for (auto cell : {std::pair{23, 1 + i}, {23, 80 - i}, {5, 1 + i}, {5, 80 - i}}) {
      expected.push_back(cell);
    }
  }

  const auto& painted = game.platform.painted;
  ASSERT_GE(painted.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(std::pair(painted[i].row, painted[i].col), expected[i]) << "paint " << i;
  }
  // Then the status area, which the frame does not touch.
  EXPECT_EQ(painted[expected.size()].row, 2);
  EXPECT_EQ(painted[expected.size()].col, 3);
}

}  // namespace
}  // namespace zarn
