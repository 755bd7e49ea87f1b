// The random pick of a question not yet asked in this game, with its spinner.
#pragma once

#include <optional>

#include "app/app.h"

namespace zarn {

// How many questions a game asks: every entry of the bank, up to
// kQuestionsPerGame (100, all of the built-in bank's).
int questionsInGame(const App& app);

// Called by beginQuestion. Turns the spinner and picks a bank entry not yet
// asked in this game, floor(r x size) + 1, stored in current_question and in
// its drawn_questions slot. nullopt when question_number is one past
// questionsInGame (101 for the built-in bank): every question has been asked.
std::optional<int> drawNextQuestion(App& app);

}  // namespace zarn
