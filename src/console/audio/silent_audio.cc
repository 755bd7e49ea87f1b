/*
 * Drops the tones it is given, reports a lead of zero and returns from drain() at once.
 */
#include "console/audio/silent_audio.h"

namespace zarn {
namespace {

class SilentAudio : public Audio {
 public:
  void play(const Tone&) override {}
  double lead() const override { return 0; }
  void drain() override {}
};

}  // namespace

std::unique_ptr<Audio> makeSilentAudio() { return std::make_unique<SilentAudio>(); }

}  // namespace zarn
