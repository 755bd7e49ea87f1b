// The main menu: the program's main loop, and the instructions screen.
#pragma once

#include "app/app.h"

namespace zarn {

// The main loop: each pass redraws the menu with item 1 selected, waits for
// a choice and runs the chosen screen. Returns only by ProgramExit.
[[noreturn]] void enterMainMenu(App& app);

}  // namespace zarn
