// The program's sound through a sound server of the test's own (PulseAudio
// with a null sink, recorded from its monitor): the bells of an error at
// start-up, and the title under a file size limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/audio/synth.h"
#include "run_folder.h"
#include "testing/data_files_test_support.h"
#include "testing/sound_server_test_support.h"
#include "testing/wave_analysis_test_support.h"
#include "tmux_harness.h"

namespace zarn::e2e {
namespace {

constexpr double kRate = TestSoundServer::kRate;

// The steady tones of `samples`: (Hz, seconds) of each run.
std::vector<std::pair<double, double>> tonesHeard(const std::vector<float>& samples) {
  std::vector<std::pair<double, double>> tones;
  for (const SoundSpan& span : soundSpans(samples, 1e-3f, 64)) {
    for (const ToneRun& run : toneRuns(zeroCrossings(samples, span.begin, span.end), 0.01)) {
      tones.push_back({run.cycles_per_frame * kRate, (run.end - run.begin) / kRate});
    }
  }
  return tones;
}

class SoundE2e : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef ZARN_HAVE_PULSE
    GTEST_SKIP() << "the game is built without libpulse";
#endif
    std::string why;
    server_ = TestSoundServer::start({}, &why);
    if (!server_) GTEST_SKIP() << "no sound server for the test: " << why;
    server_->startRecording();
  }

  TmuxOptions options(const RunFolder& folder) const {
    TmuxOptions options = folder.options();
    options.env.push_back("PULSE_SERVER=" + server_->address());
    options.env.push_back("ZARN_AUDIO=pulse");
    return options;
  }

  std::unique_ptr<TestSoundServer> server_;
};

// The error screen rings twice as it comes up, while the device is still
// opening: both bells are heard, back to back, the first at most cut by
// the opening's time.
TEST_F(SoundE2e, AnErrorAtStartUpSoundsBothBells) {
  RunFolder folder(dataFiles(kDisplayModeFile));
  ASSERT_TRUE(folder.ok());
  TmuxSession s({kProgram}, options(folder));
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s.waitExit(), 0);
  ASSERT_TRUE(s.capture().contains("An Error has been found!")) << s.screen().text();

  std::vector<float> samples = server_->stopRecording();
  std::vector<SoundSpan> spans = soundSpans(samples, 1e-3f, 64);
  ASSERT_EQ(spans.size(), 1u) << "the two bells, without a gap";
  const double length = static_cast<double>(spans[0].end - spans[0].begin) / kRate;
  EXPECT_GT(length, 0.4);
  EXPECT_LT(length, 0.5 + 0.002);
  auto tones = tonesHeard(samples);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].first, speakerHz(800), 0.5);
}

// Sizing libpulse's shared memory past `ulimit -f` raises SIGXFSZ; the
// program still reaches the title and sounds its prompt.
TEST_F(SoundE2e, TheTitleComesUpAndSoundsUnderAFileSizeLimit) {
  RunFolder folder(dataFiles());
  ASSERT_TRUE(folder.ok());
  TmuxSession s({"/bin/sh", "-c", "ulimit -f 1000 && exec " + shellQuote(kProgram)},
                options(folder));
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.waitForText("Press any key...", 15)) << s.screen().text() << s.howEnded(0);
  s.sendText("q");
  s.sendText("q");
  EXPECT_EQ(s.waitExit(), 0) << s.howEnded(0);

  auto tones = tonesHeard(server_->stopRecording());
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].first, speakerHz(680), 0.5);
}

}  // namespace
}  // namespace zarn::e2e
