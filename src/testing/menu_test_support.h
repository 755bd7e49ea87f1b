// The menu and the whole program over the test files, driven by the screens
// they wait on, for the shell's tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "bank/question_bank.h"
#include "console/console.h"
#include "console/headless/headless_platform.h"
#include "errors/error_screen.h"
#include "shell/menu.h"
#include "shell/program.h"
#include "testing/data_files_test_support.h"
#include "testing/platform_test_support.h"
#include "testing/screen_test_support.h"

namespace zarn {

// A menu over the test files, with the error screen installed and the bank
// filled, as start-up leaves them.
struct MenuRig {
  RecordingPlatform platform;
  RecordingFileSystem files;
  Console console{platform, files};
  App app{console};
  std::vector<Screen> waits;

  explicit MenuRig(float mode = 1) {
    addGameFiles(files.memory);
    app.display_mode.value = mode;
    fillQuestionBank(app.bank);
    console.setErrorHandler([this](int code) { showErrorScreen(console, code); });
  }

  // Runs the menu with keys[n] at its n-th wait: the exit status, or -1 when
  // the script ended first.
  int run(std::vector<std::vector<Key>> keys) {
    scriptByWaits(platform, std::move(keys), &waits);
    try {
      enterMainMenu(app);
    } catch (const ProgramExit& exit) {
      return exit.status;
    } catch (const ScriptEnded&) {
    }
    return -1;
  }
};

// A whole program over the test files.
struct ProgramRig {
  RecordingPlatform platform;
  RecordingFileSystem files;
  std::vector<Screen> waits;

  explicit ProgramRig(std::string monitor = "1\r\n") {
    addGameFiles(files.memory, std::move(monitor));
  }

  int run(std::vector<std::vector<Key>> keys, const ProgramSetup& setup = {}) {
    scriptByWaits(platform, std::move(keys), &waits);
    try {
      return runProgram(platform, files, setup);
    } catch (const ScriptEnded&) {
    }
    return -1;
  }
};

}  // namespace zarn
