// The bonus countdown: its rule, its arming and its timer handler.
#pragma once

#include "app/app.h"

namespace zarn {

// The rule, read by the board (the marks), the question (the bonus shown)
// and the countdown itself. The bonus starts at 100 and loses 10 at every
// tick; the first tick comes 4 s after the prompt, each later one 1 s after
// the last. Tick k sounds 780 + 50 (k - 1) Hz for one clock tick and erases
// the k-th of the ten marks counted from the right.
inline constexpr float kStartingBonus = 100;
inline constexpr float kBonusPerTick = 10;
inline constexpr double kFirstTickSeconds = 4;
inline constexpr double kTickSeconds = 1;
inline constexpr double kFirstTickHz = 780;
inline constexpr double kTickHzStep = 50;
inline constexpr double kTickToneTicks = 1;

// The marks: ten runs of five "►" on row 4, in colours 1 to 10 from the left,
// filling columns 15 to 64.
inline constexpr int kMarksRow = 4;
inline constexpr int kMarkCount = 10;
inline constexpr int kMarkWidth = 5;
// The first column of mark i, 1 (leftmost, column 15) to kMarkCount.
constexpr int markColumn(int i) { return 15 + kMarkWidth * (i - 1); }

// The bonus on row 19: "BONUS = " at column 35, later values at column 44.
inline constexpr int kBonusRow = 19;
inline constexpr int kBonusLabelColumn = 35;
inline constexpr int kBonusValueColumn = 44;

// How long the countdown waits for its next tick at `pace`, with
// `tick_count` ticks passed: kFirstTickSeconds before the first tick,
// kTickSeconds after, each times the pace's factor. So the tenth tick, which
// ends the question, comes (4 + 9) s times the factor after the prompt.
// Untimed has no ticks: 0.
double countdownPeriod(float tick_count, Pace pace);

// Called by presentQuestion and by the answer wait. Arms the countdown for a
// fresh period of countdownPeriod() and clears rearm_requested. Untimed
// (app.pace) it arms nothing: the bonus holds until an answer.
void armCountdown(App& app);
// The timer handler: erases a mark, sounds the tick, lowers the bonus. The
// tick that brings it to 0 raises time_expired and leaves the timer on; any
// other disarms it and raises rearm_requested. It never ends the wait.
void countdownTick(App& app);

}  // namespace zarn
