// The platform that shows the console in a real terminal, over ncursesw:
// the 80 x 25 screen at the top left with the PC's glyphs and colours,
// keys decoded into the game's codes, blinking done by the program itself,
// waits that block in the kernel, and a terminal that is always handed back
// sane, with the last screen left on it as the PC left its screen.
//
// One at a time per process. main() opens it, runs the program over it and
// destroys it; destruction (also during the unwinding of any exception)
// drains the audio, ends curses and prints the last presented screen back
// on the terminal's normal screen with the cursor where the program's
// cursor stood.
//
// Signals: after any signal whose default action ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE, SIGPWR, the real-time ones: every one the system
// has but the faults below and SIGXFSZ, which is ignored so that a write
// past the file size limit fails with EFBIG, error 61, instead of ending the
// program half way) every waitInput throws ProgramExit{128 + signal}
// (main then ends by that signal, endBySignal); a hang-up of the terminal
// counts as SIGHUP. Should the program still be there half a second after
// the signal (nobody reads the terminal, and a write waits for ever), it
// hands back the terminal's modes and whatever of its screen the terminal
// takes without waiting, and ends by the signal there and then. Such a signal that the process
// was started with ignored stays ignored, but SIGTERM. A fault (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) hands the terminal's modes
// and its normal screen back at once and then takes its old course. SIGTSTP (Ctrl-Z) hands the
// terminal back and stops; on SIGCONT the screen is repainted, and the time spent stopped does not
// count in now(). A resize below 80 x 25 shows a notice until the window is large enough again,
// then the whole screen is redrawn; meanwhile now() stands still as while stopped, and keys typed
// are dropped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/palette.h"
#include "console/platform.h"

namespace zarn {

// Opens /dev/null on whichever of standard input, output and error is
// closed, so that no descriptor opened later takes their place. main() calls
// it before anything else.
void ensureStandardDescriptors();

// For main(), after the platform is destroyed, with the program's status:
// when the program ended for one of the terminating signals above
// (128 + n), ends the process by that signal's default action, so its parent
// sees how it ended. Returns otherwise.
void endBySignal(int status);

class TerminalPlatform : public Platform {
 public:
  // nullptr and a one-line reason in *error when standard input or output is
  // not a terminal, TERM names no terminal that can place the cursor, or
  // curses cannot start on it. The screen shows in `contrast`'s colours.
  static std::unique_ptr<TerminalPlatform> open(std::string* error,
                                                Contrast contrast = Contrast::Pc);
  ~TerminalPlatform() override;

  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  double now() override;
  double secondsSinceMidnight() override;
  // Draws the changed cells into curses; the terminal gets them at the next
  // waitInput.
  void present(const Screen& screen) override;
  // Brings the terminal up to date, then blocks in the kernel until a key,
  // a signal, the deadline or (only while blinking cells are on screen) the
  // next blink phase. Throws ProgramExit on a terminating signal.
  void waitInput(double deadline, bool for_input, std::vector<Key>& keys) override;
  void startTone(const Tone& tone) override;
  double toneLead() const override;
  // The one pace of positioned prints: 3 ms.
  double printPace() const override;

 private:
  struct State;
  explicit TerminalPlatform(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace zarn
