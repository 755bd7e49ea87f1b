#include "shell/program.h"

#include "app/app.h"
#include "app/display_mode.h"
#include "bank/question_bank.h"
#include "console/console.h"
#include "errors/error_screen.h"
#include "shell/menu.h"
#include "shell/title.h"

namespace zarn {

int runProgram(Platform& platform, FileSystem& files) {
  Console console(platform, files);
  App app(console);
  int status = 0;
  try {
    // First of all, so that a missing setting or image file is reported.
    console.setErrorHandler([&console](int error_code) { showErrorScreen(console, error_code); });
    readDisplayMode(console, app.display_mode);
    fillQuestionBank(app.bank);
    showTitleScreen(app);
    enterMainMenu(app);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  if (status == 0) {
    // A terminating signal skips this: the program is to go at once.
    try {
      console.finish();
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
  }
  return status;
}

}  // namespace zarn
