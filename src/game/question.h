// The question display, the answer order and the answer wait.
#pragma once

#include "app/app.h"
#include "game/game.h"

namespace zarn {

// Called by beginQuestion once the heading rests. Shows the question lines,
// the answers in a fresh order, the bonus and the prompt, arms the countdown
// and runs the answer wait to its outcome.
CycleEnd presentQuestion(App& app);
// Picks answer_positions: the correct answer's position first, then the
// other three into the positions left, each by repeated picks of 1..4.
void pickAnswerOrder(App& app);

}  // namespace zarn
