// The steps of a game, for the game's own files and their tests. A game is
// a loop of question cycles in startGame; each cycle runs beginQuestion, which
// goes on through the question, the answer wait and the outcome, and returns
// how the cycle ended. No step calls the next cycle, so the stack stays flat
// however many questions and games are played.
//
// The countdown's timer handler and these steps all work on app.game; the
// console's timer holds a reference to `app`, which outlives every game.
#pragma once

#include <optional>
#include <string_view>

#include "app/app.h"

namespace zarn {

// How a question cycle ended.
enum class CycleEnd {
  kNextQuestion,  // the box was passed: the next cycle begins
  kResults,       // the game is over: the results screen follows
  kMenu,          // Q during the answer wait: back to the main menu
};

// Why a question was missed.
enum class OutcomeKind { Incorrect, TimeExpired };

// --- Board and draw (board.cc, draw.cc, heading.cc) ---------------------------

// The game start before its first cycle: counters set up, the frame drawn
// (growing from the middle of the top line, then the corners, sides, bottom
// line and divider), 15 on 1 on a colour display, 7 on 0 otherwise.
void drawBoard(App& app);
// Status area, countdown marks, reseeding, the draw, the heading, then the
// question itself; or the congratulations box once all 100 were asked.
CycleEnd beginQuestion(App& app);
// Turns the spinner and draws a bank entry not yet asked in this game,
// stored in current_question and in its drawn_questions slot. nullopt when
// question_number is 101: every question has been asked.
std::optional<int> drawNextQuestion(App& app);
// Slides two copies of `heading` together on row 6 and leaves it in colour 9
// at column 40 - ceil(n / 2), row 6 otherwise clear from column 2 to 78.
// Headings of 1 to 75 characters.
void slideInHeading(App& app, std::string_view heading);
// The rising sweep and the congratulations box; returns kResults after a key.
CycleEnd finishAllAnswered(App& app);

// --- Question and countdown (question.cc, countdown.cc) -----------------------

// Shows the question lines, the answers in a fresh order, the bonus and the
// prompt, arms the countdown and runs the answer wait to its outcome.
CycleEnd presentQuestion(App& app);
// Draws answer_positions: the correct answer's position first, then the
// other three into the positions left, each by repeated draws of 1..4.
void drawAnswerOrder(App& app);
// Arms the countdown for a fresh period (4 s before the first tick, 1 s
// after) and clears rearm_requested.
void armCountdown(App& app);
// The timer handler: erases a mark, sounds the tick, lowers the bonus. The
// tick that brings it to 0 raises time_expired and leaves the timer on; any
// other disarms it and raises rearm_requested. It never ends the wait.
void countdownTick(App& app);

// --- Outcomes (outcome.cc) -----------------------------------------------------

// Each first disarms the countdown; a tick that fell due before that runs
// inside the disarming, and when it was the last one the question is missed
// as time expired.
CycleEnd answerCorrect(App& app);
CycleEnd answerMissed(App& app, OutcomeKind kind);
// The "Press Any Key..." box; Q ends the program (ProgramExit), any other key
// clears rows 6 to 21 and returns kNextQuestion.
CycleEnd awaitContinue(App& app);

}  // namespace zarn
