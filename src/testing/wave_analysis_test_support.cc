#include "testing/wave_analysis_test_support.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zarn {

std::vector<float> readFloatFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

std::vector<SoundSpan> soundSpans(const std::vector<float>& samples, float threshold,
                                  std::size_t min_gap) {
  std::vector<SoundSpan> spans;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (!(std::abs(samples[i]) > threshold)) continue;
    if (!spans.empty() && i - spans.back().end < min_gap) {
      spans.back().end = i + 1;
    } else {
      spans.push_back({i, i + 1});
    }
  }
  return spans;
}

std::vector<double> zeroCrossings(const std::vector<float>& samples, std::size_t begin,
                                  std::size_t end) {
  std::vector<double> crossings;
  if (end > samples.size()) end = samples.size();
  std::size_t last = end;  // the last frame that was not exactly zero
  for (std::size_t i = begin; i < end; ++i) {
    if (samples[i] == 0) continue;
    if (last != end && (samples[last] < 0) != (samples[i] < 0)) {
      const double a = samples[last];
      const double b = samples[i];
      crossings.push_back(static_cast<double>(last) + static_cast<double>(i - last) * a / (a - b));
    }
    last = i;
  }
  return crossings;
}

std::vector<ToneRun> toneRuns(const std::vector<double>& crossings, double tolerance) {
  std::vector<ToneRun> runs;
  auto cycle = [&](std::size_t i) { return crossings[i + 2] - crossings[i]; };
  std::size_t i = 0;
  while (i + 2 < crossings.size()) {
    double sum = cycle(i);
    std::size_t j = i;  // the last cycle that belongs to this run
    while (j + 3 < crossings.size()) {
      const double mean = sum / static_cast<double>(j + 1 - i);
      if (std::abs(cycle(j + 1) - mean) > tolerance * mean) break;
      sum += cycle(++j);
    }
    const std::size_t half_cycles = j + 2 - i;
    if (half_cycles >= 6) {
      const double begin = crossings[i];
      const double end = crossings[j + 2];
      runs.push_back({begin, end, 0.5 * static_cast<double>(half_cycles) / (end - begin)});
    }
    i = j + 1;
  }
  return runs;
}

}  // namespace zarn
