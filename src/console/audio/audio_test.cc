// The real path: tones through each sound backend this build has, to a
// sound server of the test's own (PulseAudio with a null sink, recorded
// from its monitor; ALSA reaches it through ALSA's pulse plugin), and for
// SDL to its disk driver's file.
#include "console/audio/audio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/audio_pulse.h"
#include "console/audio/silent_audio.h"
#include "console/audio/sound_probe.h"
#include "console/audio/synth.h"
#include "console/audio/tone_feed.h"
#include "testing/env_test_support.h"
#include "testing/sound_server_test_support.h"
#include "testing/wave_analysis_test_support.h"

namespace zarn {
namespace {

constexpr double kRate = TestSoundServer::kRate;
constexpr double kTick = 1 / 18.2;

[[maybe_unused]] std::string readAll(int fd) {
  std::string text;
  char buffer[256];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// Plays `tones` (hz, seconds) back to back as the console hands them on:
// each once the previous one is within `lead` of its end, starting at that
// end. Returns the start of the first.
[[maybe_unused]] double playAsTheConsole(Audio& audio,
                                         const std::vector<std::pair<double, double>>& tones) {
  double first = -1;
  double end = 0;
  for (auto [hz, seconds] : tones) {
    const double wake = end - audio.lead();
    while (steadySeconds() < wake) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wake - steadySeconds()));
    }
    const double start = std::max(steadySeconds(), end);
    if (first < 0) first = start;
    audio.play({hz, start, seconds});
    end = start + seconds;
  }
  return first;
}

// The recorded sound is one unbroken stretch made of `hz` in turn, each
// `seconds` long (within half a millisecond); the first may be cut short
// to `first_at_least`..its full length.
[[maybe_unused]] void expectTones(const std::vector<float>& samples, const std::vector<double>& hz,
                                  const std::vector<double>& seconds, double first_at_least = -1) {
  std::vector<SoundSpan> spans = soundSpans(samples, 1e-3f, 64);
  ASSERT_EQ(spans.size(), 1u) << "one sound, without gaps";
  const SoundSpan& sound = spans[0];
  std::vector<ToneRun> runs = toneRuns(zeroCrossings(samples, sound.begin, sound.end), 0.01);
  ASSERT_EQ(runs.size(), hz.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(hz[i]);
    EXPECT_NEAR(runs[i].cycles_per_frame * kRate, speakerHz(hz[i]), 0.5);
    // A tone ends about halfway between the last cycle of its run and the
    // first cycle of the next.
    const double from = i == 0 ? sound.begin : (runs[i - 1].end + runs[i].begin) / 2;
    const double to = i + 1 == runs.size() ? sound.end : (runs[i].end + runs[i + 1].begin) / 2;
    const double length = (to - from) / kRate;
    if (i == 0 && first_at_least >= 0) {
      EXPECT_GE(length, first_at_least);
      EXPECT_LE(length, seconds[i] + 0.001);
    } else {
      EXPECT_NEAR(length, seconds[i], 0.001);
    }
  }
}

const std::vector<double> kFanfare = {680, 480, 580, 600, 620, 640};

// Opens `backend` as the terminal does (or at once) with stderr captured,
// and checks that the sound libraries said nothing there and left SIGINT
// alone.
[[maybe_unused]] std::unique_ptr<Audio> openQuietly(const std::string& backend, bool background) {
  ScopedEnv only("ZARN_AUDIO", backend);
  char err_path[] = "/tmp/zarn_audio_err_XXXXXX";
  int err_fd = ::mkstemp(err_path);
  EXPECT_GE(err_fd, 0);
  struct sigaction sigint_before {};
  ::sigaction(SIGINT, nullptr, &sigint_before);
  int saved_stderr = ::dup(2);
  ::dup2(err_fd, 2);
  std::unique_ptr<Audio> audio = background ? Audio::openInBackground() : Audio::open();
  if (background) audio->drain();  // the device is open once this returns
  ::dup2(saved_stderr, 2);
  ::close(saved_stderr);
  EXPECT_EQ(readAll(err_fd), "");
  ::close(err_fd);
  ::unlink(err_path);
  struct sigaction sigint_after {};
  ::sigaction(SIGINT, nullptr, &sigint_after);
  EXPECT_EQ(sigint_after.sa_handler, sigint_before.sa_handler);
  return audio;
}

// What `pactl list WHAT` says of the server (`what`: "sink-inputs", "short
// sink-inputs", ...); nullopt when pactl could not ask.
[[maybe_unused]] std::optional<std::string> pactlList(const TestSoundServer& server,
                                                      const std::string& what) {
  const std::string command = "pactl --server=" + server.address() + " list " + what;
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

// One server for all the tests (it takes a while to settle), started by
// the first that needs it.
TestSoundServer* sharedServer(std::string* why) {
  static std::string failure;
  static std::unique_ptr<TestSoundServer> server = TestSoundServer::start({}, &failure);
  *why = failure;
  return server.get();
}

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    server_ = sharedServer(&why);
    if (server_ == nullptr) GTEST_SKIP() << "no sound server for the test: " << why;
    server_env_.emplace("PULSE_SERVER", server_->address());
    server_->startRecording();
  }

  TestSoundServer* server_ = nullptr;
  std::optional<ScopedEnv> server_env_;
};

struct Route {
  const char* backend;
  bool background;
};

void PrintTo(const Route& route, std::ostream* out) {
  *out << route.backend << (route.background ? " in the background" : " at once");
}

// ALSA reaches the test's server through ALSA's pulse plugin.
class BackendTest : public SoundServerTest, public ::testing::WithParamInterface<Route> {
 protected:
  void SetUp() override {
    SoundServerTest::SetUp();
    if (IsSkipped() || std::string(GetParam().backend) != "alsa") return;
    bool plugin = false;
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/alsa-lib", "/usr/lib/aarch64-linux-gnu/alsa-lib",
          "/usr/lib64/alsa-lib", "/usr/lib/alsa-lib"}) {
      plugin =
          plugin || std::filesystem::exists(std::string(dir) + "/libasound_module_pcm_pulse.so");
    }
    if (!plugin) GTEST_SKIP() << "no ALSA pulse plugin (Debian: libasound2-plugins)";
    alsa_device_.emplace("ZARN_ALSA_DEVICE", "pulse");
  }

  std::optional<ScopedEnv> alsa_device_;
};

TEST_P(BackendTest, PlaysTheFanfareWithoutGaps) {
  const Route route = GetParam();
  std::unique_ptr<Audio> audio = openQuietly(route.backend, route.background);
  const double lead = audio->lead();
  EXPECT_GT(lead, 0.004);
  EXPECT_LT(lead, 0.05);

  std::vector<std::pair<double, double>> tones;
  for (double hz : kFanfare) tones.push_back({hz, kTick});
  playAsTheConsole(*audio, tones);
  audio->drain();
  audio.reset();
  expectTones(server_->stopRecording(), kFanfare, std::vector<double>(kFanfare.size(), kTick));
}

// The board's sweep: 381 tones of a tenth of a tick, each shorter than the
// device's buffer, then a long one.
std::vector<std::pair<double, double>> boardSweep() {
  std::vector<std::pair<double, double>> tones;
  for (int hz = 120; hz <= 500; ++hz) tones.push_back({hz, kTick / 10});
  tones.push_back({1000, 5 * kTick});
  return tones;
}

// The sweep is heard as one unbroken sound of the exact total length.
void expectWholeSweep(const std::vector<float>& samples) {
  std::vector<SoundSpan> spans = soundSpans(samples, 1e-3f, 64);
  std::string heard;
  for (const SoundSpan& span : spans) {
    heard += " " + std::to_string(static_cast<double>(span.begin) / kRate) + ".." +
             std::to_string(static_cast<double>(span.end) / kRate) + " s";
  }
  ASSERT_EQ(spans.size(), 1u) << "one sound, without gaps; heard" << heard;
  EXPECT_NEAR(static_cast<double>(spans[0].end - spans[0].begin) / kRate, 43.1 * kTick, 0.001);
}

TEST_P(BackendTest, PlaysTheBoardSweepInOnePiece) {
  std::unique_ptr<Audio> audio = openQuietly(GetParam().backend, GetParam().background);
  playAsTheConsole(*audio, boardSweep());
  audio->drain();
  audio.reset();
  expectWholeSweep(server_->stopRecording());
}

// As long as it lives, one process per core this test may run on spins
// at the test's own priority (a build or a browser beside the game).
class BusyCores {
 public:
  BusyCores() {
    cpu_set_t cores;
    const int count = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 2;
    const pid_t parent = ::getpid();
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(0);
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
    // Each has started spinning before the sound begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~BusyCores() {
    for (pid_t pid : children_) ::kill(pid, SIGKILL);
    for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;
  std::size_t size() const { return children_.size(); }

 private:
  std::vector<pid_t> children_;
};

// A busy machine must not break the sweep: every core spins while it plays,
// the game's thread, the device's and the server all competing with them.
TEST_P(BackendTest, PlaysTheBoardSweepWholeWhileEveryCoreIsBusy) {
  std::unique_ptr<Audio> audio = openQuietly(GetParam().backend, GetParam().background);
  {
    BusyCores busy;
    ASSERT_GT(busy.size(), 0u);
    playAsTheConsole(*audio, boardSweep());
    audio->drain();
  }
  audio.reset();
  expectWholeSweep(server_->stopRecording());
}

// The process's threads, by id.
std::set<pid_t> threadIds() {
  std::set<pid_t> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
  }
  return ids;
}

// Whether this process may give a thread a real-time priority.
bool realTimeGranted() {
  bool granted = false;
  std::thread([&granted] {
    const sched_param param{1};
    granted = ::pthread_setschedparam(::pthread_self(), SCHED_RR, &param) == 0;
  }).join();
  return granted;
}

// Every thread that feeds the sound, the device library's own among them
// (ALSA's pulse plugin starts one), takes the real-time priority where it
// is granted: one left ordinary waits for a core on a busy machine.
TEST_P(BackendTest, ItsThreadsShareTheRealTimePriority) {
  if (GetParam().background) GTEST_SKIP() << "the opening thread is ordinary by design";
  if (!realTimeGranted()) GTEST_SKIP() << "no real-time priority granted here";
  const std::set<pid_t> before = threadIds();
  std::unique_ptr<Audio> audio = openQuietly(GetParam().backend, false);
  playAsTheConsole(*audio, {{kFanfare[0], kTick}});
  audio->drain();
  int started = 0;
  for (pid_t id : threadIds()) {
    if (before.count(id) != 0) continue;
    ++started;
    EXPECT_EQ(::sched_getscheduler(id) & ~SCHED_RESET_ON_FORK, SCHED_RR) << "thread " << id;
  }
  EXPECT_GT(started, 0);
  audio.reset();
  server_->stopRecording();
}

std::vector<Route> serverRoutes() {
  std::vector<Route> routes;
#ifdef ZARN_HAVE_PULSE
  routes.push_back({"pulse", false});
  routes.push_back({"pulse", true});
#endif
#ifdef ZARN_HAVE_ALSA
  routes.push_back({"alsa", false});
#endif
  return routes;
}

INSTANTIATE_TEST_SUITE_P(Opening, BackendTest, ::testing::ValuesIn(serverRoutes()),
                         [](const auto& info) {
                           return std::string(info.param.backend) +
                                  (info.param.background ? "InBackground" : "AtOnce");
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BackendTest);

#ifdef ZARN_HAVE_PULSE

class PulseTest : public SoundServerTest {};

// Between tones nothing flows: the stream is let go (PulseAudio's way) or
// corked (PipeWire's), whichever the server is. A tone after the pause
// still lands where the clock puts it.
class PulseRestTest : public SoundServerTest, public ::testing::WithParamInterface<PulseRest> {};

std::string restName(PulseRest rest) { return rest == PulseRest::Corked ? "Corked" : "LetGo"; }

}  // namespace

void PrintTo(PulseRest rest, std::ostream* out) { *out << restName(rest); }

namespace {

TEST_P(PulseRestTest, RestsBetweenTonesAndKeepsThemInStep) {
  const bool corked = GetParam() == PulseRest::Corked;
  std::unique_ptr<Audio> audio = openPulseSound(GetParam());
  ASSERT_NE(audio, nullptr);
  const double first = steadySeconds();
  audio->play({700, first, 0.05});
  audio->drain();
  // The stream's rest comes straight after the sound's silence.
  std::optional<std::string> left;
  auto resting = [&] {
    if (!left) return false;
    return corked ? left->find("Corked: yes") != std::string::npos : left->empty();
  };
  for (const double until = steadySeconds() + 2; steadySeconds() < until;) {
    left = pactlList(*server_, corked ? "sink-inputs" : "short sink-inputs");
    if (!left || resting()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(left.has_value()) << "pactl failed";
  EXPECT_TRUE(resting()) << "the server's streams after the sound:\n" << *left;

  const double second = first + 0.4;
  std::this_thread::sleep_for(std::chrono::duration<double>(second - steadySeconds()));
  audio->play({900, std::max(second, steadySeconds()), 0.05});
  audio->drain();
  audio.reset();

  std::vector<float> samples = server_->stopRecording();
  std::vector<SoundSpan> spans = soundSpans(samples, 1e-3f, 64);
  ASSERT_EQ(spans.size(), 2u);
  for (const SoundSpan& span : spans) {
    EXPECT_NEAR(static_cast<double>(span.end - span.begin) / kRate, 0.05, 0.0005);
  }
  // Scheduling noise allowed for; a tone placed by a stale clock would be
  // off by the whole pause.
  EXPECT_NEAR(static_cast<double>(spans[1].begin - spans[0].begin) / kRate, 0.4, 0.015);
}

INSTANTIATE_TEST_SUITE_P(Resting, PulseRestTest,
                         ::testing::Values(PulseRest::LetGo, PulseRest::Corked),
                         [](const auto& info) { return restName(info.param); });

// The error screen's two bells right at start-up, before the device is
// open: the first is heard for what is left of it, the second whole.
TEST_F(PulseTest, TonesBeforeTheDeviceIsReadyAreHeldAndPlayed) {
  ScopedEnv only("ZARN_AUDIO", "pulse");
  std::unique_ptr<Audio> audio = Audio::openInBackground();
  playAsTheConsole(*audio, {{600, 0.25}, {800, 0.25}});
  audio->drain();
  audio.reset();
  expectTones(server_->stopRecording(), {600, 800}, {0.25, 0.25}, 0.1);
}

// Under `ulimit -f` smaller than libpulse's shared memory, sizing it
// raises SIGXFSZ, which would end the program. The open must get past it
// (the library then does without shared memory) and the process live on.
// The child is this test program afresh (libpulse refuses to work in a
// plain fork of a process that has used it), running the test below.
TEST_F(PulseTest, FileSizeLimitDoesNotEndTheProgram) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit = {1000 * 1024, 1000 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execl("/proc/self/exe", "zarnovelle_tests", "--gtest_also_run_disabled_tests",
            "--gtest_filter=PulseChild.DISABLED_PlaysUnderAFileSizeLimit", nullptr);
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectTones(server_->stopRecording(), {750}, {0.1});
}

// Run only by the test above, in its child, with the server it set.
TEST(PulseChild, DISABLED_PlaysUnderAFileSizeLimit) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  ASSERT_NE(limit.rlim_cur, RLIM_INFINITY);
  ScopedEnv only("ZARN_AUDIO", "pulse");
  std::unique_ptr<Audio> audio = Audio::open();
  EXPECT_GT(audio->lead(), 0) << "silent: the sound server was not reached";
  audio->play({750, steadySeconds(), 0.1});
  audio->drain();
  audio.reset();
  // A SIGXFSZ left pending would strike now that the mask is back.
  ::raise(SIGCONT);
}

// Whether this process has `library` mapped.
bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

// Where no server can be running, libpulse is never loaded: the child (this
// program afresh, so nothing loaded it before) opens the device with every
// place a server is looked for empty.
TEST(PulseLoadingTest, WithoutAServerLibpulseStaysUnloaded) {
#ifdef ZARN_HAVE_SDL
  GTEST_SKIP() << "Debian's SDL2, built in, links libpulse itself";
#endif
  char home[] = "/tmp/zarn_no_server_XXXXXX";
  ASSERT_NE(::mkdtemp(home), nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::unsetenv("PULSE_SERVER");
    ::unsetenv("PULSE_RUNTIME_PATH");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("PULSE_CLIENTCONFIG", (std::string(home) + "/client.conf").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home, 1);
    ::setenv("HOME", home, 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execl("/proc/self/exe", "zarnovelle_tests", "--gtest_also_run_disabled_tests",
            "--gtest_filter=PulseChild.DISABLED_NoServerNoLibrary", nullptr);
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::rmdir(home);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Run only by the test above, in its child.
TEST(PulseChild, DISABLED_NoServerNoLibrary) {
  ScopedEnv only("ZARN_AUDIO", "pulse");
  ASSERT_FALSE(mapped("libpulse"));
  std::unique_ptr<Audio> audio = Audio::open();
  EXPECT_EQ(audio->lead(), 0) << "silence";
  EXPECT_FALSE(mapped("libpulse"));
}

// With a server, the library is loaded (and then kept).
TEST_F(PulseTest, WithAServerLibpulseIsLoaded) {
  std::unique_ptr<Audio> audio = openQuietly("pulse", false);
  EXPECT_GT(audio->lead(), 0);
  EXPECT_TRUE(mapped("libpulse.so"));
}

#endif  // ZARN_HAVE_PULSE

#ifdef ZARN_HAVE_SDL

// SDL's disk driver stands in for the sound card and writes every buffer
// the device pulls to a file (32-bit float, mono, 48 kHz).
class SdlTest : public ::testing::TestWithParam<bool> {};

TEST_P(SdlTest, PlaysTheFanfareThroughItsDiskDriver) {
  char sound_path[] = "/tmp/zarn_audio_test_XXXXXX";
  int sound_fd = ::mkstemp(sound_path);
  ASSERT_GE(sound_fd, 0);
  ::close(sound_fd);
  std::unique_ptr<Audio> audio;
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", sound_path);
    audio = openQuietly("sdl", GetParam());
  }
  std::vector<std::pair<double, double>> tones;
  for (double hz : kFanfare) tones.push_back({hz, kTick});
  playAsTheConsole(*audio, tones);
  audio->drain();
  audio.reset();  // closes the file
  std::vector<float> samples = readFloatFile(sound_path);
  ::unlink(sound_path);
  expectTones(samples, kFanfare, std::vector<double>(kFanfare.size(), kTick));
}

INSTANTIATE_TEST_SUITE_P(Opening, SdlTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InBackground" : "AtOnce"; });

// SDL 2.26 aborts closing a device of its dummy driver; that driver is
// taken for what it is, silence, and never opened.
TEST(SdlDummyTest, IsSilenceAndEndsCleanly) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  std::unique_ptr<Audio> audio = openQuietly("sdl", false);
  EXPECT_EQ(audio->lead(), 0);
  audio->play({800, steadySeconds(), 0.05});
  audio->drain();
  audio.reset();
}

#endif  // ZARN_HAVE_SDL

// An opening that never comes back (a sound library stuck on its
// configuration, a home on a dead network mount) holds up neither the
// last drain nor the end: draining gives up on it, destroying leaves it to
// its thread, and that thread lets everything go once it does come back.
TEST(AudioTest, AnOpeningThatNeverEndsHoldsNothingUp) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  auto gate = std::make_shared<Gate>();
  std::unique_ptr<Audio> audio = Audio::openInBackground([gate] {
    std::unique_lock<std::mutex> lock(gate->mutex);
    gate->opened.wait(lock, [&] { return gate->open; });
    return makeSilentAudio();
  });
  audio->play({800, steadySeconds(), 0.05});
  std::atomic<bool> ended{false};
  std::thread end([&] {
    audio->drain();
    audio.reset();
    ended = true;
  });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ended && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended) << "the end waited for the opening";
  {
    std::lock_guard<std::mutex> lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
  end.join();
  const auto let_go = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (gate.use_count() > 1 && std::chrono::steady_clock::now() < let_go) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(gate.use_count(), 1) << "the opener's thread is still holding on";
}

// Whatever is built in or not, "none" is silence with the console's timing.
TEST(AudioTest, NoneIsSilent) {
  ScopedEnv only("ZARN_AUDIO", "none");
  std::unique_ptr<Audio> audio = Audio::open();
  EXPECT_EQ(audio->lead(), 0);
  audio->play({800, steadySeconds(), 0.01});
  audio->drain();
}

}  // namespace
}  // namespace zarn
