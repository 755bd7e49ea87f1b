// The title screen, shown once at start-up between the start-up steps and
// the main menu.
#pragma once

#include "app/app.h"

namespace zarn {

// Clears the screen, shows the title image of the display mode ("001.scr"
// for colour, "001.sci" for mono, none for any other setting), arms the
// timer so that the prompt appears after 5 seconds, and returns once any key
// (arrow keys included) has been read; the key is discarded. The timer is
// left on: the menu turns it off.
void showTitleScreen(App& app);

// The title's timer handler: a short 680 Hz tone and "Press any key..." in
// yellow on row 23, then the timer off, so it runs once.
void showTitlePrompt(Console& console);

}  // namespace zarn
