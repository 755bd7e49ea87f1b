// The speaker through SDL2's audio subsystem, in audio_sdl.cc: optional,
// for systems without the other backends. Audio::open() tries it last.
#pragma once

#include <memory>

#include "console/audio/audio.h"

namespace zarn {

// Whatever driver SDL picks ($SDL_AUDIODRIVER); nullptr when none opens.
std::unique_ptr<Audio> openSdlSound();

}  // namespace zarn
