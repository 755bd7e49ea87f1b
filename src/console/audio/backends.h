// The sound devices this build can open, each returning nullptr when its
// device cannot be had. Audio::open() tries them in turn.
#pragma once

#include <memory>

#include "console/audio/audio.h"

namespace zarn {

#ifdef ZARN_HAVE_PULSE
// A running sound server (PulseAudio, or PipeWire's PulseAudio service).
std::unique_ptr<Audio> openPulseSound();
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
