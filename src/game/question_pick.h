// The random pick of a question not yet asked in this game, with its spinner.
#pragma once

#include <optional>

#include "app/app.h"

namespace zarn {

// Called by beginQuestion. Turns the spinner and picks a bank entry not yet
// asked in this game, stored in current_question and in its drawn_questions
// slot. nullopt when question_number is 101: every question has been asked.
std::optional<int> drawNextQuestion(App& app);

}  // namespace zarn
