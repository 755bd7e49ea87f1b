// Judging and scoring an answer, and the box between two questions.
#pragma once

#include "app/app.h"
#include "game/game.h"

namespace zarn {

// Why a question was missed.
enum class OutcomeKind { Incorrect, TimeExpired };

// Called by the answer wait. Each first disarms the countdown; a tick that
// fell due before that runs inside the disarming, and when it was the last
// one the question is missed as time expired.
CycleEnd answerCorrect(App& app);
CycleEnd answerMissed(App& app, OutcomeKind kind);
// The "Press Any Key..." box; Q ends the program (ProgramExit), any other key
// clears rows 6 to 21 and returns CycleEnd::NextQuestion.
CycleEnd awaitContinue(App& app);

}  // namespace zarn
