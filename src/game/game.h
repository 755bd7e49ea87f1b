// Game play: the board, the question cycles, the countdown and the outcomes.
#pragma once

#include "app/app.h"

namespace zarn {

// Called by the menu's play choice after the screen was cleared. Plays one
// game and returns when it has ended in the main menu: after the results
// screen (and name entry), or when the player quit with Q. Q at the box
// between questions ends the program (ProgramExit).
void startGame(App& app);

}  // namespace zarn
