// The platform that shows the console in a web page, compiled to
// WebAssembly with Emscripten. The page (page/page.js, the object ZarnWeb)
// draws the 80 x 25 cells on a canvas, turns keydown events into the game's
// keys, plays the tones through Web Audio and keeps the clock.
//
// Waits are real pauses of the page: the program's stack is set aside
// (Asyncify) until a key arrives or the deadline falls due, so a page that
// waits for a key runs no code at all. While the tab is hidden the clock
// stands still, as a stopped process's does in a terminal, so no deadline
// runs out against the player.
//
// One per page; main() in src/shell/main_web.cc owns it.
#pragma once

#include <vector>

#include "console/platform.h"

namespace zarn {

// Thrown from a wait when the page asks for the program to start afresh at
// its title (the player chose other questions): main() catches it and runs
// the program again. The page asks only between games, never during a
// question or a name's entry, so no row of a table is left unsaved.
struct WebRestart {};

class WebPlatform : public Platform {
 public:
  // Waits for the page's glyphs and hands the page the table of the
  // characters they show (for its text copy).
  WebPlatform();

  // Seconds of performance.now(), less the time the tab spent hidden.
  double now() override;
  // From the local clock (Date).
  double secondsSinceMidnight() override;
  // Hands the cells to the page, which draws what changed at its next
  // animation frame.
  void present(const Screen& screen) override;
  // Throws WebRestart once the page asks for a new start (before it takes
  // any key).
  void waitInput(double deadline, bool for_input, std::vector<Key>& keys) override;
  // Schedules the tone on the audio clock at its own start, so back-to-back
  // tones join without a gap however late the page wakes.
  void startTone(const Tone& tone) override;
  // Tones go to the audio clock this far ahead of their start.
  double toneLead() const override;
  // The same 3 ms pace of positioned prints as in a terminal.
  double printPace() const override;

  // The pace the page's control has chosen (remembered by the browser), as
  // the factor of the countdown's waits: 1, 2, 4 or 10, 0 for untimed. What
  // the page holds is not checked here.
  int chosenPaceFactor();
  // Tells the page the countdown of the games from now on, for the time
  // left it says: the bonus at the prompt, what each tick takes off, and
  // the seconds before the first tick and between the later ones (both 0
  // when untimed).
  void describeCountdown(double starting_bonus, double bonus_per_tick, double first_tick_seconds,
                         double tick_seconds);

  // After the program has ended: shows "Press any key to start again" under
  // the last screen, waits for a key and hides the line again. Keys typed
  // before the line appeared are dropped. Throws WebRestart as waitInput.
  void waitForRestart();
};

}  // namespace zarn
