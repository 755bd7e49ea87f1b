#include "errors/error_screen.h"

#include "console/console.h"
#include "console/error_codes.h"

namespace zarn {

// Who made the program and where problems go. The project has no tracker
// or mail address of its own, so a report goes where the game came from;
// the README's "Reporting problems" and the manual page's REPORTING BUGS say
// the same at length. Each line fits one row.
const char* const kContactLines[4] = {
    "The Zarnovelle Trivia developers.  A game your distribution ships: report it to",
    "its bug tracker (Debian: reportbug zarnovelle); otherwise to whoever gave it to",
    "you.  Send this screen, the output of zarnovelle --version and your TERM: see",
    "\"Reporting problems\" in the README that came with the game.",
};

void showErrorScreen(Console& console, int error_code) {
  console.beep();
  console.beep();
  // No colour is set before the clear: the screen is blanked in whatever
  // background the failing screen had.
  console.clearScreen();
  console.setColor(1, 0);
  console.printLine("An Error has been found!");
  console.printLine();
  console.printText("Error: ");
  console.printNumberLine(static_cast<float>(error_code));
  console.printText("Error Line: ");
  console.printNumberLine(0);
  console.printLine();
  if (error_code == kFileNotFound) {
    console.printLine("You do not have all the files needed to run this program.  Please do");
    console.printLine("not distribute this program.  To recieve a proper version send the");
    console.printLine("the author $1.00 disk fee + $1.00 postage and handling.  At the following");
    console.printLine("address.");
    console.printLine();
  } else {
    console.printLine("Please report this error to the author, if it is a programming error");
    console.printLine();
    console.printLine("Please report errors to:");
    console.printLine();
  }
  for (const char* line : kContactLines) console.printLine(line);
  console.endProgram();
}

}  // namespace zarn
