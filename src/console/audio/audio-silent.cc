// Built without SDL2: no device to open.
#include "console/audio/audio.h"
#include "console/audio/silent_audio.h"

namespace zarn {

std::unique_ptr<Audio> Audio::open() { return makeSilentAudio(); }

}  // namespace zarn
