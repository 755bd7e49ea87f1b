// The one short text that says what is being played, when it is not the
// built-in game at the PC's pace: the main menu shows it under its box, so
// that the player knows before a game starts, while the built-in game's
// screens stay as they always were.
#pragma once

#include <string>

#include "app/app.h"

namespace zarn {

// The pack's title and the pace when it is not the PC's, joined by ", "
// ("Fog and Light", "Fog and Light, pace 2", "untimed"); "" for the
// built-in bank at the PC's pace. In the screen's bytes, at most 71 of them.
std::string playingText(const App& app);

}  // namespace zarn
