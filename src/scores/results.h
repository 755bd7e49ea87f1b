// The results and high-score screen.
#pragma once

#include "app/app.h"

namespace zarn {

// Reads "highscor.sys", shows the banner, the table, the counters of
// app.game and the rating; runs name entry when the score beats row 10.
// Returns when the main menu is next.
void showResultsScreen(App& app);

}  // namespace zarn
