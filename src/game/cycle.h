// How a question cycle ends, for the steps of a game and startGame's loop.
//
// The countdown's timer handler and the steps all work on app.game; the
// console's timer holds a reference to `app`, which outlives every game.
#pragma once

namespace zarn {

enum class CycleEnd {
  kNextQuestion,  // the box was passed: the next cycle begins
  kResults,       // the game is over: the results screen follows
  kMenu,          // Q during the answer wait: back to the main menu
};

}  // namespace zarn
