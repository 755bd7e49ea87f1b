#include "app/display_mode.h"

#include "app/data_files.h"
#include "console/console.h"

namespace zarn {

void readDisplayMode(Console& console, DisplayMode& mode) {
  console.openInput(kDisplayModeFile);
  // A setting that holds no number is no failure; it selects neither mode.
  mode.value = console.readNumber().value_or(-1.0f);
  console.closeFiles();
}

}  // namespace zarn
