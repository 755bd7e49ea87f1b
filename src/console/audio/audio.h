// The speaker's tones on a real audio device. The terminal platform owns one
// and hands it every tone on the console's monotonic timeline; when no device
// can be opened (or the program was built without sound) open() returns a
// silent one, and the console's own timing keeps every tone's length.
//
// Devices, tried in this order where the build has them (cmake/audio.cmake):
//   pulse  a running sound server through libpulse (PulseAudio, or PipeWire's
//          PulseAudio service); never starts a server. Which server follows
//          libpulse's own rules: $PULSE_SERVER (e.g. unix:/run/x/native), else
//          the socket in $PULSE_RUNTIME_PATH or $XDG_RUNTIME_DIR/pulse.
//   alsa   ALSA directly: the device named by $ZARN_ALSA_DEVICE, or "default".
//   sdl    SDL2's audio (optional, off by default on Linux): $SDL_AUDIODRIVER.
// $ZARN_AUDIO, a comma-separated list of these names, keeps only those (in
// the order above); "none" (or any list naming none of them) means silence.
// While no tone sounds, neither the game nor the server wakes for sound:
// the pulse stream is let go (corked on PipeWire) and the ALSA device
// stopped.
#pragma once

#include <functional>
#include <memory>

#include "console/platform.h"

namespace zarn {

class Audio {
 public:
  virtual ~Audio() = default;

  // Opens the first device that can be had; never fails (falls back to
  // silence). What the sound libraries print while it opens is kept off
  // standard error, and their threads take no signals. A signal a sound library raises on
  // itself while opening (SIGXFSZ when shared memory is sized past
  // `ulimit -f`) is taken back: that library then does without, or the
  // next device is tried.
  static std::unique_ptr<Audio> open();
  // The same, with standard error left as it is: for a thread of ours,
  // which must not point elsewhere a descriptor that another thread
  // restores meanwhile (it would put back what it found there, last).
  static std::unique_ptr<Audio> openKeepingStderr();

  // As openKeepingStderr(), but the device opens on a thread of its own,
  // so a slow sound system never holds up the first screen. Tones handed over before the
  // device is ready are held and, once it is, played for what remains of
  // them (a tone over by then is not heard; its time still passed in the
  // console). Whatever the sound system prints while opening goes to the
  // caller's standard error, so point that elsewhere first. An opening that
  // never ends (a sound library stuck on its configuration) holds nothing
  // up: drain() waits for it half a second at most, and destroying the
  // object leaves it to its thread.
  static std::unique_ptr<Audio> openInBackground();
  // The same with `open` in place of open(), for tests.
  static std::unique_ptr<Audio> openInBackground(std::function<std::unique_ptr<Audio>()> open);

  // Schedules `tone` (monotonic start and duration, as the console gives it).
  virtual void play(const Tone& tone) = 0;

  // How early before the previous tone's end the console may hand over the
  // next one so that they join without a gap (about one device buffer).
  virtual double lead() const = 0;

  // Waits until every scheduled tone has been played (before exit).
  virtual void drain() = 0;
};

}  // namespace zarn
