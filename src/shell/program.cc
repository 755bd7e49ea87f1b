#include "shell/program.h"

#include <new>

#include "app/app.h"
#include "app/display_mode.h"
#include "bank/question_bank.h"
#include "console/console.h"
#include "console/error_codes.h"
#include "errors/error_screen.h"
#include "shell/menu.h"
#include "shell/title.h"

namespace zarn {

int runProgram(Platform& platform, FileSystem& files, const ProgramSetup& setup) {
  Console console(platform, files);
  App app(console);
  app.pace = setup.pace;
  app.pace_setting = setup.pace_setting;
  int status = 0;
  try {
    // First of all, so that a missing setting or image file is reported.
    console.setErrorHandler([&console](int error_code) { showErrorScreen(console, error_code); });
    readDisplayMode(console, app.display_mode);
    if (setup.pack != nullptr) {
      app.bank = *setup.pack;
      app.pack_id = setup.pack->header.id;
    } else {
      fillQuestionBank(app.bank);
    }
    showTitleScreen(app);
    enterMainMenu(app);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  } catch (const std::bad_alloc&) {
    // No outside bytes can ask for more memory than a few pieces of a file,
    // but a machine that has none left ends on the error screen too, with
    // the out-of-memory code, rather than with an abort. What failed is
    // unwound by now, and with it the memory it held.
    try {
      console.fail(kOutOfMemory);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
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
