// The board and the start of every question cycle. No step of a cycle calls
// the next one (see game.h), so the stack stays flat however many questions
// and games are played.
#pragma once

#include "app/app.h"
#include "game/game.h"

namespace zarn {

// The game start before its first cycle: counters set up, the frame drawn
// (growing from the middle of the top line, then the corners, sides, bottom
// line and divider), 15 on 1 on a colour display, 7 on 0 otherwise.
void drawBoard(App& app);
// Status area, countdown marks, reseeding, the pick, the heading, then the
// question itself; or the congratulations box once all 100 were asked.
CycleEnd beginQuestion(App& app);
// The rising sweep and the congratulations box; returns CycleEnd::Results after a key.
CycleEnd finishAllAnswered(App& app);

}  // namespace zarn
