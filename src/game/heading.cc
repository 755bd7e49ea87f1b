// The category heading's slide onto row 6.
#include "game/heading.h"

#include <string>

#include "app/print.h"

namespace zarn {

void slideInHeading(App& app, std::string_view heading) {
  Console& c = app.console;
  const int n = static_cast<int>(heading.size());
  // R - L is even, so the copies meet on one column.
  int left = 2;
  int right = n % 2 == 0 ? 78 - n : 77 - n;
  c.tone(680, 1);
  Console::Animation slide(c);  // to the heading's last print at its rest
  c.setColor(1);
  // Each print leaves the left copy's first and the right copy's last
  // character behind as a trail. (`<` rather than `!=` so that a heading too
  // long to slide cannot loop.)
  while (left < right) {
    printAt(c, 6, left, heading);
    printAt(c, 6, right, heading);
    ++left;
    --right;
  }
  const int meet = left;
  // The wipe takes the trails away from both ends inwards.
  int wipe_left = 2;
  int wipe_right = 78;
  for (int i = 1; i <= meet - 1; ++i) {
    printAt(c, 6, wipe_left, " ");
    printAt(c, 6, wipe_right, " ");
    ++wipe_left;
    --wipe_right;
  }
  c.setColor(9);
  printAt(c, 6, meet, std::string(heading) + "   ");
}

}  // namespace zarn
