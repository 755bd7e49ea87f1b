#include "app/pace.h"

#include <array>

namespace zarn {

namespace {

struct NamedPace {
  std::string_view name;
  int factor;
};

constexpr std::array<NamedPace, 5> kPaces = {
    {{"1", 1}, {"2", 2}, {"4", 4}, {"10", 10}, {"untimed", 0}}};

}  // namespace

std::optional<Pace> parsePace(std::string_view text) {
  for (const NamedPace& p : kPaces) {
    if (p.name == text) return Pace{p.factor};
  }
  return std::nullopt;
}

std::string paceName(Pace pace) {
  for (const NamedPace& p : kPaces) {
    if (p.factor == pace.factor) return std::string(p.name);
  }
  return std::to_string(pace.factor);
}

}  // namespace zarn
