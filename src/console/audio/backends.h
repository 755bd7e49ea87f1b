// The sound devices this build can open, each returning nullptr when its
// device cannot be had. Audio::open() tries them in turn.
#pragma once

#include <dlfcn.h>

#include <memory>

#include "console/audio/audio.h"

namespace zarn {

// Whether a sound server may be running for us, by libpulse's own ways to
// find one: $PULSE_SERVER, a default-server in client.conf, or a socket in
// $PULSE_RUNTIME_PATH, $XDG_RUNTIME_DIR/pulse, /run/user/UID/pulse or the
// system-wide /var/run/pulse. Only then is libpulse loaded: a game without
// a server never maps its libraries. (A server named only on the X display
// is not looked for.)
bool soundServerMayRun();

// Whether ALSA may have a device to play on: $ZARN_ALSA_DEVICE, a playback
// device in /dev/snd, a configuration of one's own ($ALSA_CONFIG_PATH,
// ~/.asoundrc, /etc/asound.conf), or a sound server for its plugin. Only
// then is libasound loaded.
bool alsaMayHaveDevice();

// Points *function at `name` in a library that dlopen() gave; false where
// the library lacks it. For the backends whose library is loaded on demand.
template <typename F>
bool bindSymbol(void* library, const char* name, F* function) {
  *function = reinterpret_cast<F>(::dlsym(library, name));
  return *function != nullptr;
}

#ifdef ZARN_HAVE_PULSE
// A running sound server (PulseAudio, or PipeWire's PulseAudio service).
std::unique_ptr<Audio> openPulseSound();

// How the stream rests between tones: as suits the server (see
// audio_pulse.cc), or either way on any server (for tests).
enum class PulseRest { AsTheServerSuits, Corked, LetGo };
std::unique_ptr<Audio> openPulseSound(PulseRest rest);
#endif

#ifdef ZARN_HAVE_ALSA
// The ALSA device $ZARN_ALSA_DEVICE, or "default".
std::unique_ptr<Audio> openAlsaSound();
#endif

#ifdef ZARN_HAVE_SDL
// SDL2's audio subsystem, whatever driver it picks.
std::unique_ptr<Audio> openSdlSound();
#endif

}  // namespace zarn
