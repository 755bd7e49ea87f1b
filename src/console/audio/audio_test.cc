// The real path: SDL's disk driver stands in for the sound card and writes
// every buffer the device pulls to a file (32-bit float, mono, 48 kHz).
#include "console/audio/audio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/synth.h"
#include "console/audio/wave_analysis.h"

namespace zarn {
namespace {

#ifdef ZARN_HAVE_SDL

constexpr double kRate = 48000;
constexpr double kTick = 1 / 18.2;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<float> readFloats(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[256];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// Opened at once, or on a thread of its own as the terminal does it.
class AudioTest : public ::testing::TestWithParam<bool> {};

TEST_P(AudioTest, PlaysTheFanfareThroughARealDevice) {
  const bool background = GetParam();
  char sound_path[] = "/tmp/zarn_audio_test_XXXXXX";
  int sound_fd = ::mkstemp(sound_path);
  ASSERT_GE(sound_fd, 0);
  ::close(sound_fd);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", sound_path, 1);

  // Whatever SDL says while it opens (the disk driver announces itself)
  // must not reach stderr, which is the game's screen; and Ctrl-C must stay
  // with the program.
  char err_path[] = "/tmp/zarn_audio_err_XXXXXX";
  int err_fd = ::mkstemp(err_path);
  ASSERT_GE(err_fd, 0);
  struct sigaction sigint_before {};
  ::sigaction(SIGINT, nullptr, &sigint_before);
  int saved_stderr = ::dup(2);
  ::dup2(err_fd, 2);
  std::unique_ptr<Audio> audio = background ? Audio::openInBackground() : Audio::open();
  if (background) audio->drain();  // the device is open once this returns
  ::dup2(saved_stderr, 2);
  ::close(saved_stderr);
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  EXPECT_EQ(readAll(err_fd), "");
  ::close(err_fd);
  ::unlink(err_path);
  struct sigaction sigint_after {};
  ::sigaction(SIGINT, nullptr, &sigint_after);
  EXPECT_EQ(sigint_after.sa_handler, sigint_before.sa_handler);

  const double lead = audio->lead();
  EXPECT_GT(lead, 0.005);
  EXPECT_LT(lead, 0.05);

  // As the console hands them on: each tone once the previous one is within
  // `lead` of its end, starting at that end.
  const std::vector<double> fanfare = {680, 480, 580, 600, 620, 640};
  double end = 0;
  for (double hz : fanfare) {
    const double wake = end - lead;
    while (steadySeconds() < wake) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wake - steadySeconds()));
    }
    const double start = std::max(steadySeconds(), end);
    audio->play({hz, start, kTick});
    end = start + kTick;
  }
  audio->drain();
  audio.reset();  // closes the file

  std::vector<float> samples = readFloats(sound_path);
  ::unlink(sound_path);
  std::vector<SoundSpan> spans = soundSpans(samples, 1e-3f, 64);
  ASSERT_EQ(spans.size(), 1u) << "one sound, without gaps";
  const SoundSpan& sound = spans[0];
  EXPECT_NEAR(static_cast<double>(sound.end - sound.begin) / kRate, 6 * kTick, 0.0005);

  std::vector<ToneRun> runs = toneRuns(zeroCrossings(samples, sound.begin, sound.end), 0.01);
  ASSERT_EQ(runs.size(), fanfare.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(fanfare[i]);
    EXPECT_NEAR(runs[i].cycles_per_frame * kRate, speakerHz(fanfare[i]), 0.5);
    // A tone ends about halfway between the last cycle of its run and the
    // first cycle of the next.
    const double from = i == 0 ? sound.begin : (runs[i - 1].end + runs[i].begin) / 2;
    const double to = i + 1 == runs.size() ? sound.end : (runs[i].end + runs[i + 1].begin) / 2;
    EXPECT_NEAR((to - from) / kRate, kTick, 0.001);
  }
}

INSTANTIATE_TEST_SUITE_P(Opening, AudioTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InBackground" : "AtOnce"; });

#else

TEST(AudioTest, PlaysTheFanfareThroughARealDevice) { GTEST_SKIP() << "built without SDL2"; }

#endif

}  // namespace
}  // namespace zarn
