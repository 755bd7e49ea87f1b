// The results and high-score screen.
#pragma once

#include "app/app.h"

namespace zarn {

// Takes in the rows noted beside "highscor.sys" by programs that ended
// before their save (takeInNotedRows; in a browser only), reads the file,
// shows the banner, the table, the counters of app.game and the rating;
// runs name entry when the score beats row 10. Returns when the main menu
// is next.
void showResultsScreen(App& app);

}  // namespace zarn
