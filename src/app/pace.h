// The countdown's pace, chosen before a game starts: the PC's own, two, four
// or ten times slower, or untimed (the bonus holds until an answer). Scores
// at different paces are not comparable, so each pace keeps its own table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn {

struct Pace {
  // How many times longer than the PC's each wait of the countdown is; 0 for
  // untimed.
  int factor = 1;

  bool isPc() const { return factor == 1; }
  bool untimed() const { return factor == 0; }
  bool operator==(const Pace&) const = default;
};

// "1", "2", "4", "10" or "untimed"; nullopt for anything else.
std::optional<Pace> parsePace(std::string_view text);

// The name that parsePace reads back: "1", "2", "4", "10" or "untimed".
std::string paceName(Pace pace);

}  // namespace zarn
