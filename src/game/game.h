// Game play: the board, the question cycles, the countdown and the outcomes.
// A game is a loop of question cycles in startGame; each cycle runs
// beginQuestion (board.h), which goes on through the question, the answer
// wait and the outcome, and returns how the cycle ended.
//
// The countdown's timer handler and the steps all work on app.game; the
// console's timer holds a reference to `app`, which outlives every game.
#pragma once

#include "app/app.h"

namespace zarn {

// How a question cycle ended.
enum class CycleEnd {
  NextQuestion,  // the box was passed: the next cycle begins
  Results,       // the game is over: the results screen follows
  Menu,          // Q during the answer wait: back to the main menu
};

// Called by the menu's play choice after the screen was cleared. Plays one
// game and returns when it has ended in the main menu: after the results
// screen (and name entry), or when the player quit with Q. Q at the box
// between questions ends the program (ProgramExit).
void startGame(App& app);

}  // namespace zarn
