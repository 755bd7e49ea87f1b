#include "shell/title.h"

#include "app/data_files.h"
#include "app/print.h"
#include "console/console.h"

namespace zarn {

void showTitleScreen(App& app) {
  Console& console = app.console;
  console.clearScreen();
  console.setColor(15);
  // Two separate tests, so a setting that is neither 1 nor 0 loads nothing.
  if (app.display_mode.isColour()) console.loadScreenImage(kColorTitleImage);
  if (app.display_mode.isMono()) console.loadScreenImage(kMonoTitleImage);
  console.setTimer(5, [&console] { showTitlePrompt(console); });
  console.timerOn();
  pollUntilKey(console);
}

void showTitlePrompt(Console& console) {
  console.setColor(14);
  console.locate(23, 1);
  console.tone(680, 1);
  console.printLine("Press any key...");
  console.timerOff();
}

}  // namespace zarn
