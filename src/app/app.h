// The program-wide records every screen works on, passed by reference from
// screen to screen.
#pragma once

#include <string>

#include "app/display_mode.h"
#include "app/game_state.h"
#include "app/pace.h"
#include "bank/question_bank.h"
#include "console/console.h"

namespace zarn {

// The main menu's state. It lives here, not in the menu loop's frame,
// because the arrow-key handlers stay installed for the rest of the run.
struct MenuState {
  int selected_item = 1;
  int highlight_foreground = 1;
  int highlight_background = 15;
  bool waiting = false;  // true only while the menu's key loop waits
};

struct App {
  explicit App(Console& c) : console(c) {}
  Console& console;
  DisplayMode display_mode;
  QuestionBank bank;
  GameState game;
  MenuState menu;
  // The countdown's pace for every game of this run.
  Pace pace;
  // The id of the pack being played, empty for the built-in bank. With the
  // pace it names the table in play (tableFileOf, scores/).
  std::string pack_id;
};

}  // namespace zarn
