// The whole program over any platform: start-up, title, main menu, to the
// end. main() runs it over the terminal; tests run it headless.
#pragma once

#include <functional>

#include "app/pace.h"
#include "bank/question_bank.h"
#include "console/file_system.h"
#include "console/platform.h"

namespace zarn {

// How this run plays, chosen before it starts.
struct ProgramSetup {
  Pace pace;
  // Asked after each choice in the main menu for the pace from then on
  // (App::pace_setting); empty: `pace` for the whole run.
  std::function<Pace()> pace_setting;
  // The pack to play, checked and loaded (packs.h); nullptr for the
  // built-in bank.
  const QuestionBank* pack = nullptr;
};

// Runs the program from start-up to its end and returns the exit status
// (0 from the quit choice, Q at the box and the error screen; 128 + n for a
// terminating signal). The console's last screen is on `platform` when it
// returns.
int runProgram(Platform& platform, FileSystem& files, const ProgramSetup& setup = {});

}  // namespace zarn
