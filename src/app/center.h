// Centring a text on the 80-column screen.
#pragma once

namespace zarn {

// The column at which a text of `length` characters starts when centred:
// 40 - length / 2, rounded to the nearest whole column with a half going to
// the even neighbour (67 -> 6, 65 -> 8, 0 -> 40).
constexpr int centerColumn(int length) {
  if (length % 2 == 0) return 40 - length / 2;
  int below = 40 - (length + 1) / 2;  // the lower of the two neighbours
  return below % 2 == 0 ? below : below + 1;
}

}  // namespace zarn
