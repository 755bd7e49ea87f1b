// The speaker straight through ALSA, in audio_alsa.cc, for machines without
// a sound server. Audio::open() tries it after the server.
#pragma once

#include <memory>

#include "console/audio/audio.h"

namespace zarn {

// The ALSA device $ZARN_ALSA_DEVICE, or "default"; nullptr when ALSA may
// have no device (alsaMayHaveDevice) or it does not open. libasound is
// loaded only past that check.
std::unique_ptr<Audio> openAlsaSound();

}  // namespace zarn
