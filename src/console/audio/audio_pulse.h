// The speaker through a running sound server (PulseAudio, or PipeWire's
// PulseAudio service), in audio_pulse.cc. Audio::open() tries it first.
#pragma once

#include <memory>

#include "console/audio/audio.h"

namespace zarn {

// nullptr when no server may be running (soundServerMayRun) or none
// answers; libpulse is loaded only past that check.
std::unique_ptr<Audio> openPulseSound();

// How the stream rests between tones: as suits the server (see
// audio_pulse.cc), or either way on any server (for tests).
enum class PulseRest { AsTheServerSuits, Corked, LetGo };
std::unique_ptr<Audio> openPulseSound(PulseRest rest);

}  // namespace zarn
