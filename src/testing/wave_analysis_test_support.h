// Measuring recorded sound without knowing how it was made: where it is
// heard, where it crosses zero, and which steady tones it is made of. Used
// by the tests and the benchmark to check what reached the device.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zarn {

// A recording as raw 32-bit floats in the machine's byte order (a trailing
// partial sample is dropped; a missing file is an empty recording).
std::vector<float> readFloatFile(const std::string& path);

// Frames [begin, end) of one stretch of sound.
struct SoundSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The stretches where |sample| exceeds `threshold`, joined across quiet
// stretches shorter than `min_gap` frames (the wave's own zero crossings).
std::vector<SoundSpan> soundSpans(const std::vector<float>& samples, float threshold,
                                  std::size_t min_gap);

// Where the signal changes sign within [begin, end), in fractional frames,
// interpolated linearly; exact zeros in between are stepped over.
std::vector<double> zeroCrossings(const std::vector<float>& samples, std::size_t begin,
                                  std::size_t end);

// A stretch of steady frequency: from its first to its last zero crossing
// (fractional frames), and its frequency in cycles per frame.
struct ToneRun {
  double begin = 0;
  double end = 0;
  double cycles_per_frame = 0;
};

// Splits `crossings` into runs of steady frequency: a run goes on while each
// full cycle lasts within `tolerance` (relative) of the run's mean so far.
// The cycles that straddle a change of frequency fall between two runs;
// runs of fewer than three cycles are dropped.
std::vector<ToneRun> toneRuns(const std::vector<double>& crossings, double tolerance);

}  // namespace zarn
