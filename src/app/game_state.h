// The state of the game in play: one instance for the whole run, set up by
// every game start. Counters are single-precision numbers holding whole
// values, and the game tests them for exact equality.
#pragma once

#include <array>

#include "bank/question_bank.h"

namespace zarn {

struct GameState {
  float score = 0;
  float free_misses = 0;
  float question_number = 0;
  float correct_count = 0;
  // Slot n (index n - 1) holds the bank index picked as question n. Never
  // cleared; only slots of the current game are compared.
  std::array<float, kQuestionsPerGame> drawn_questions{};
  float current_question = 0;
  // Screen position (1..4) of each of the entry's answers 1..4.
  std::array<float, 4> answer_positions{};
  float bonus = 0;
  float tick_count = 0;
  bool rearm_requested = false;
  // Raised by the countdown tick that brings the bonus to 0; the answer wait
  // and the outcomes read it (a handler cannot end the wait itself).
  bool time_expired = false;
  // 0 at start-up, then 1..8: the spinner frame last shown. Never reset.
  float spinner_phase = 0;
};

}  // namespace zarn
