// The display-mode setting, read once from "monitor.dat" at start-up.
#pragma once

namespace zarn {

class Console;

struct DisplayMode {
  float value = 0;
  bool isColour() const { return value == 1.0f; }
  bool isMono() const { return value == 0.0f; }
};

// Opens "monitor.dat", reads its first number into mode.value and closes it.
// A first item that holds no number reads as -1: neither colour nor mono.
void readDisplayMode(Console& console, DisplayMode& mode);

}  // namespace zarn
