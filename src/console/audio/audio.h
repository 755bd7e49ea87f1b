// The speaker's tones on a real audio device. The terminal platform owns one
// and hands it every tone on the console's monotonic timeline; when no device
// can be opened (or the program was built without SDL2) open() returns a
// silent one, and the console's own timing keeps every tone's length.
#pragma once

#include <memory>

#include "console/platform.h"

namespace zarn {

class Audio {
 public:
  virtual ~Audio() = default;

  // Opens the default device once; never fails (falls back to silence).
  // Anything the sound system prints goes to a log, never to the terminal.
  static std::unique_ptr<Audio> open();

  // The same, but the device opens on a thread of its own, so a slow sound
  // system never holds up the first screen. Tones handed over before the
  // device is ready are not heard (their time still passes in the console).
  // Whatever the sound system prints while opening goes to the caller's
  // standard error, so point that elsewhere first.
  static std::unique_ptr<Audio> openInBackground();

  // Schedules `tone` (monotonic start and duration, as the console gives it).
  virtual void play(const Tone& tone) = 0;

  // How early before the previous tone's end the console may hand over the
  // next one so that they join without a gap (about one device buffer).
  virtual double lead() const = 0;

  // Waits until every scheduled tone has been played (before exit).
  virtual void drain() = 0;
};

}  // namespace zarn
