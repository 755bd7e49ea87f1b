// The sound of a machine without a speaker: every tone is accepted and none
// is heard. The console's own timing still gives each tone its length.
#pragma once

#include <memory>

#include "console/audio/audio.h"

namespace zarn {

std::unique_ptr<Audio> makeSilentAudio();

}  // namespace zarn
