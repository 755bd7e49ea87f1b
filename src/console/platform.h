// The narrow seam between the console's rules and the outside world. The
// console never knows which platform runs under it: the terminal one
// (ncursesw, with the sound of console/audio/), the web page's (a canvas and
// Web Audio), or the headless test double.
#pragma once

#include <vector>

#include "console/keys.h"
#include "console/screen.h"

namespace zarn {

// A tone on the platform's timeline: `hz` for `duration` seconds from
// `start`, both on the monotonic clock of now().
struct Tone {
  double hz = 0;
  double start = 0;
  double duration = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Monotonic seconds. Time while the process is stopped (Ctrl-Z) does not
  // count, so deadlines resume where they stood.
  virtual double now() = 0;

  // Wall-clock seconds since local midnight, with the fraction.
  virtual double secondsSinceMidnight() = 0;

  // Shows `screen` (cells and cursor). Only changes need to reach the device.
  virtual void present(const Screen& screen) = 0;

  // Waits until input arrives or now() reaches `deadline`, whichever comes
  // first, and appends every key that has arrived to `keys`, oldest first.
  // A deadline at or before now() only collects what is already there; an
  // infinite deadline waits for input alone. `for_input` is true when the
  // program waits for a key and false for a timed wait (a tone, pacing); the
  // headless platform uses it to time scripted keys. May throw ProgramExit
  // (a terminating signal).
  virtual void waitInput(double deadline, bool for_input, std::vector<Key>& keys) = 0;

  // Starts `tone`; its start is never before now() and never before the end
  // of the previous tone.
  virtual void startTone(const Tone& tone) = 0;

  // How long before the previous tone ends a waiting tone may be handed over,
  // so that a device that pulls whole buffers plays tones back to back.
  virtual double toneLead() const { return 0; }

  // Seconds that each step of an animation waits after the previous one
  // (Console::Animation), so the effects stay visible. Zero for none.
  virtual double printPace() const { return 0; }
};

}  // namespace zarn
