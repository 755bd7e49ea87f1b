// The program-wide records every screen works on, passed by reference from
// screen to screen.
#pragma once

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
};

}  // namespace zarn
