// The one screen that reports any failure by its code and ends the program.
#pragma once

namespace zarn {

class Console;

// The four lines at the foot of the error screen: who made the program,
// where to report problems and what to send. Each is at most 80 columns, so
// it takes one row of the report.
extern const char* const kContactLines[4];

// Shows the report for `error_code` and ends the program with exit code 0
// (ProgramExit); the screen stays. Installed as the console's error handler
// before any file is opened.
[[noreturn]] void showErrorScreen(Console& console, int error_code);

}  // namespace zarn
