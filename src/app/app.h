// The program-wide records every screen works on, passed by reference from
// screen to screen.
#pragma once

#include <functional>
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
  // The countdown's pace of the game being played, and of the table that
  // the results screen and the viewer show.
  Pace pace;
  // Where the pace can change during a run (the web page's control): asked
  // after each choice in the main menu, so that the game or the table viewer
  // that follows has the pace chosen by then, and a game keeps its pace to
  // its end. Empty in the terminal, where the pace is the run's.
  std::function<Pace()> pace_setting;
  // The id of the pack being played, empty for the built-in bank. With the
  // pace it names the table in play (tableFileOf, scores/).
  std::string pack_id;
};

}  // namespace zarn
