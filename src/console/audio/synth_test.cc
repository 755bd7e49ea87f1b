#include "console/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "testing/wave_analysis_test_support.h"

namespace zarn {
namespace {

constexpr double kRate = 48000;
constexpr double kTickRate = 18.2;
constexpr float kHeard = 1e-3f;  // well below the wave, well above rounding

// Tones back to back from `start`, each handed on exactly as the console does.
std::vector<Tone> backToBack(const std::vector<double>& hz, double ticks, double start = 0) {
  std::vector<Tone> tones;
  double end = start;
  for (double f : hz) {
    tones.push_back({f, end, ticks / kTickRate});
    end = tones.back().start + tones.back().duration;
  }
  return tones;
}

std::vector<double> steps(double from, double to, double by) {
  std::vector<double> hz;
  for (double f = from; by > 0 ? f <= to : f >= to; f += by) hz.push_back(f);
  return hz;
}

// The largest move from one frame to the next away from the wave's own
// edges (and the few frames in which the softened edge settles): a click.
float largestFlatStep(const std::vector<float>& s, std::size_t begin, std::size_t end) {
  constexpr std::size_t kSettle = 8;
  std::vector<bool> near_edge(s.size());
  for (std::size_t i = 1; i < s.size(); ++i) {
    if ((s[i] < 0) == (s[i - 1] < 0)) continue;
    for (std::size_t j = i > kSettle ? i - kSettle : 0; j < std::min(s.size(), i + kSettle); ++j) {
      near_edge[j] = true;
    }
  }
  float largest = 0;
  for (std::size_t i = std::max<std::size_t>(begin, 1); i < end; ++i) {
    if (!near_edge[i]) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  }
  return largest;
}

// The most a frame may move by the ramps alone (the settling edge adds a little).
float rampStep() { return static_cast<float>(Synth::kAmplitude / (Synth::kRampSeconds * kRate)); }

// The longest stretch of [begin, end) where the wave stays below `level`.
std::size_t longestQuietRun(const std::vector<float>& s, std::size_t begin, std::size_t end,
                            float level) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::size_t i = begin; i < end; ++i) {
    run = std::abs(s[i]) < level ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST(SynthTest, PlaysThePcTimersFrequencyForEachTone) {
  // The timer divides 1193182 Hz by a whole number, so 680 Hz sounds as
  // 679.876 Hz and 5000 Hz as 4992.39 Hz.
  struct Case {
    double hz;
    double heard;
  };
  for (Case c :
       {Case{120, 120.0022}, Case{680, 679.8758}, Case{1230, 1230.0845}, Case{5000, 4992.3933}}) {
    SCOPED_TRACE(c.hz);
    std::vector<float> s = synthesize({{c.hz, 0, 2.0}}, kRate);
    std::vector<double> x = zeroCrossings(s, 0, s.size());
    ASSERT_GE(x.size(), 100u);
    // Leave out the ramps at both ends.
    x = std::vector<double>(x.begin() + 10, x.end() - 10);
    double cycles = 0.5 * static_cast<double>(x.size() - 1);
    EXPECT_NEAR(cycles / (x.back() - x.front()) * kRate, c.heard, 0.01);
    EXPECT_EQ(speakerHz(c.hz), kTimerHz / std::round(kTimerHz / c.hz));
  }
  EXPECT_EQ(speakerHz(0), 0);
  EXPECT_EQ(speakerHz(-5), 0);
  EXPECT_EQ(speakerHz(NAN), 0);
  EXPECT_EQ(speakerHz(1), kTimerHz / 65536);  // the longest divisor
}

TEST(SynthTest, EachToneLastsItsTimeInFractionalFrames) {
  struct Case {
    double rate;
    double hz;
    double ticks;
  };
  for (Case c : {Case{48000, 680, 1}, Case{48000, 1000, 0.1}, Case{48000, 1000, 5},
                 Case{48000, 800, 0.25 * 18.2}, Case{44100, 165, 0.1}, Case{44100, 780, 1}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz: " << c.hz << " Hz for " << c.ticks);
    const double start = 0.1;
    std::vector<float> s = synthesize({{c.hz, start, c.ticks / kTickRate}}, c.rate);
    std::vector<SoundSpan> spans = soundSpans(s, kHeard, 64);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(static_cast<double>(spans[0].begin), start * c.rate, 3);
    EXPECT_NEAR(static_cast<double>(spans[0].end - spans[0].begin), c.ticks / kTickRate * c.rate,
                8);
    EXPECT_TRUE(std::all_of(s.begin(), s.begin() + spans[0].begin, [](float v) { return v == 0; }));
    // It fades in and out over a couple of milliseconds, not at once.
    const float full = static_cast<float>(Synth::kAmplitude);
    auto peak = [&](std::size_t from, std::size_t to) {
      return *std::max_element(s.begin() + from, s.begin() + to,
                               [](float a, float b) { return std::abs(a) < std::abs(b); });
    };
    const std::size_t quarter_ramp = static_cast<std::size_t>(Synth::kRampSeconds * c.rate / 4);
    EXPECT_LT(std::abs(peak(spans[0].begin, spans[0].begin + quarter_ramp)), 0.3f * full);
    EXPECT_LT(std::abs(peak(spans[0].end - quarter_ramp, spans[0].end)), 0.3f * full);
    const std::size_t middle = (spans[0].begin + spans[0].end) / 2;
    EXPECT_GT(std::abs(peak(middle - 80, middle + 80)), 0.95f * full);
    // The softened edge dies away within a few frames.
    EXPECT_TRUE(
        std::all_of(s.begin() + spans[0].end + 16, s.end(), [](float v) { return v == 0; }));
  }
}

TEST(SynthTest, BackToBackTonesJoinWithoutGapOrClickAndKeepTheirTotalLength) {
  struct Case {
    const char* name;
    std::vector<double> hz;
    double ticks;
    double seconds;  // the whole sequence
  };
  const std::vector<Case> cases = {
      {"fanfare", {680, 480, 580, 600, 620, 640}, 1, 6 / 18.2},
      {"free-miss award", {680, 670, 640, 700}, 1, 4 / 18.2},
      {"miss sweep", steps(1000, 164, -5), 0.1, 0.923077},
      {"rising sweep", steps(120, 500, 1), 0.1, 2.093407},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double start = 0.05;
    std::vector<Tone> tones = backToBack(c.hz, c.ticks, start);
    ASSERT_NEAR(tones.back().start + tones.back().duration - start, c.seconds, 1e-6);
    std::vector<float> s = synthesize(tones, kRate);

    // One sound, as long as all its tones together, to a fraction of a
    // millisecond: rounding each tone to whole frames would be off by 0.9 ms
    // over the 168 tones of the miss sweep.
    std::vector<SoundSpan> heard = soundSpans(s, kHeard, 64);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(static_cast<double>(heard[0].end - heard[0].begin), c.seconds * kRate, 8);

    // No dip anywhere between the opening and closing ramps: the wave stays
    // near full height except for the frame or two of each edge.
    const std::size_t ramp = static_cast<std::size_t>(Synth::kRampSeconds * kRate) + 4;
    const std::size_t inside = heard[0].begin + ramp;
    const std::size_t outside = heard[0].end - ramp;
    EXPECT_LE(longestQuietRun(s, inside, outside, 0.5f * static_cast<float>(Synth::kAmplitude)),
              3u);

    // Nothing jumps but the wave's own edges.
    EXPECT_LE(largestFlatStep(s, 0, s.size()), rampStep() * 1.5f);

    // One phase goes on from tone to tone: every half cycle lasts as long as
    // a half cycle of the tones it spans. A restarted phase would leave a
    // short stub of a cycle at the join.
    std::vector<double> x = zeroCrossings(s, inside, outside);
    ASSERT_GE(x.size(), 4u);
    std::size_t stubs = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
      double lowest = 1e9;
      double highest = 0;
      for (const Tone& t : tones) {
        const double from = t.start * kRate;
        const double to = (t.start + t.duration) * kRate;
        if (to < x[i - 1] - 2 || from > x[i] + 2) continue;
        lowest = std::min(lowest, speakerHz(t.hz));
        highest = std::max(highest, speakerHz(t.hz));
      }
      const double half = x[i] - x[i - 1];
      if (half < 0.5 * kRate / highest - 1 || half > 0.5 * kRate / lowest + 1) ++stubs;
    }
    EXPECT_EQ(stubs, 0u);
  }
}

TEST(SynthTest, RenderingBufferByBufferGivesTheSameSamples) {
  std::vector<Tone> tones = backToBack(steps(1000, 164, -5), 0.1, 0.01);
  const std::vector<float> whole = synthesize(tones, kRate);

  for (std::size_t buffer : {480u, 37u}) {
    SCOPED_TRACE(buffer);
    Synth synth(kRate);
    ToneTimeline timeline(kRate);
    for (const Tone& t : tones) {
      Segment segment;
      ASSERT_TRUE(timeline.place(t, t.start * kRate, 0, &segment));
      ASSERT_TRUE(synth.push(segment));
    }
    std::vector<float> pieces(whole.size() + buffer);
    for (std::size_t at = 0; at < whole.size(); at += buffer) synth.render(&pieces[at], buffer);
    pieces.resize(whole.size());
    EXPECT_EQ(pieces, whole);
  }
}

TEST(SynthTest, AToneThatArrivesWhileTheSoundFadesTakesItBackUpSmoothly) {
  // Handed over late, the second tone finds the first one's fade begun. A
  // low tone leaves long flat stretches in which a jump would show.
  Synth synth(kRate);
  ASSERT_TRUE(synth.push({100, 0, 2000}));
  std::vector<float> s(6000);
  synth.render(s.data(), 1960);
  ASSERT_TRUE(synth.push({100, 2000, 5000}));
  synth.render(s.data() + 1960, s.size() - 1960);

  EXPECT_LE(largestFlatStep(s, 0, s.size()), rampStep() * 1.5f);
  EXPECT_EQ(soundSpans(s, kHeard, 64).size(), 1u);
  const float peak = *std::max_element(s.begin() + 3000, s.begin() + 4500);
  EXPECT_GT(peak, 0.95f * static_cast<float>(Synth::kAmplitude)) << "back at full height";
}

TEST(ToneTimelineTest, PlacesTonesOnTheFrameTimeline) {
  ToneTimeline timeline(kRate);
  Segment s;
  const double tick = 1 / kTickRate;

  // After a silence a tone goes where the clock puts it.
  ASSERT_TRUE(timeline.place({680, 1.0, tick}, 48000.5, 100, &s));
  EXPECT_EQ(s.start, 48000.5);
  EXPECT_DOUBLE_EQ(s.end, 48000.5 + tick * kRate);
  EXPECT_EQ(s.hz, speakerHz(680));

  // One that follows it starts at its end, whatever the clock says.
  ASSERT_TRUE(timeline.place({480, 1.0 + tick, tick}, 60000, 100, &s));
  EXPECT_DOUBLE_EQ(s.start, 48000.5 + tick * kRate);

  // A rest takes its time and sounds nothing; the next tone follows it.
  double after = timeline.end();
  EXPECT_FALSE(timeline.place({0, 1.0 + 2 * tick, tick}, 0, 100, &s));
  EXPECT_DOUBLE_EQ(timeline.end(), after + tick * kRate);
  ASSERT_TRUE(timeline.place({580, 1.0 + 3 * tick, tick}, 0, 100, &s));
  EXPECT_DOUBLE_EQ(s.start, after + tick * kRate);

  // Handed over after its frames were rendered, a tone starts at the first
  // free frame, and the ones that follow it keep their places after it.
  ASSERT_TRUE(timeline.place({600, 1.0 + 4 * tick, tick}, 0, 70000, &s));
  EXPECT_EQ(s.start, 70000);
  ASSERT_TRUE(timeline.place({620, 1.0 + 5 * tick, tick}, 0, 70000, &s));
  EXPECT_DOUBLE_EQ(s.start, 70000 + tick * kRate);

  // A clock that places a tone before the previous one ends cannot overlap them.
  after = timeline.end();
  ASSERT_TRUE(timeline.place({640, 5.0, tick}, after - 500, 0, &s));
  EXPECT_EQ(s.start, after);

  // Nonsense durations sound nothing.
  EXPECT_FALSE(timeline.place({640, 6.0, NAN}, 300000, 0, &s));
  EXPECT_FALSE(timeline.place({640, 7.0, -1}, 400000, 0, &s));
}

}  // namespace
}  // namespace zarn
