// The look for a sound device before its library is loaded: what a
// client.conf says, and configuration files a library would never finish
// reading.
#include "console/audio/sound_probe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "testing/env_test_support.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/zarn_probe_XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What `probe` answers in a child process, with the child's peak memory in
// kB; nullopt when it has not answered within `seconds` (the child is
// killed then), as for a probe stuck on a FIFO.
struct Answer {
  std::optional<bool> result;
  long peak_kb = 0;
};
Answer probeInChild(const std::function<bool()>& probe, double seconds) {
  Answer answer;
  const pid_t child = ::fork();
  if (child < 0) return answer;
  if (child == 0) ::_exit(probe() ? 1 : 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::wait4(child, &status, 0, &usage);
      return answer;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) answer.result = WEXITSTATUS(status) == 1;
  answer.peak_kb = usage.ru_maxrss;
  return answer;
}

// A client.conf counts as naming a server by a default-server line, however
// indented and wherever it stands; not by one commented out. No server is
// to be found any other way here.
TEST(SoundServerLookupTest, ClientConfNamesAServerByADefaultServerLine) {
  char dir[] = "/tmp/zarn_client_conf_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string conf = std::string(dir) + "/client.conf";
  ScopedEnv no_server("PULSE_SERVER", "");
  ScopedEnv config("PULSE_CLIENTCONFIG", conf);
  ScopedEnv runtime("PULSE_RUNTIME_PATH", dir);  // no socket in it
  auto namesServer = [&conf](const std::string& text) {
    std::ofstream(conf) << text;
    return soundServerMayRun();
  };
  EXPECT_TRUE(namesServer("  default-server = unix:/nowhere\n"));
  // The last line without a newline.
  EXPECT_TRUE(namesServer("autospawn = no\n\tdefault-server=tcp:nowhere"));
  EXPECT_FALSE(namesServer("; default-server = unix:/nowhere\n# default-server = x\n"));
  EXPECT_FALSE(namesServer("autospawn = no\n"));
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(soundServerMayRun()) << "no client.conf at all";
}

TEST(SoundServerLookupTest, OnlyTheFirstPieceOfAClientConfIsLookedAt) {
  const std::string far(kClientConfBytes, ' ');
  const struct {
    std::string text;
    bool named;
  } cases[] = {
      {"", false},
      {"default-server", true},
      {"\r\n \t default-server = unix:/x\r\n", true},
      {std::string("\0default-server", 15), false},  // a NUL is not a blank
      {"x default-server\n", false},
      {"\n" + far.substr(0, kClientConfBytes - 16) + "default-server", true},
      {"\n" + far + "default-server", false},  // past what is read
      // Cut inside the word at the bound: not a whole key.
      {"\n" + far.substr(0, kClientConfBytes - 8) + "default-server", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(namesDefaultServer(c.text), c.named) << c.text.size() << " bytes";
  }
}

// A configuration file a sound library would read for ever (a FIFO with no
// writer, /dev/zero) keeps that library unloaded, whatever else says a
// device is there; a huge one is read no further than its first piece. A
// probe that waited on one would never answer, and one that took a whole
// line of it would hold all of it in memory.
TEST(SoundServerLookupTest, AConfigurationThatNeverEndsKeepsItsLibraryUnloaded) {
  ScratchFolder dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir.path() + "/huge";
  { std::ofstream(huge) << "autospawn = no "; }
  fs::resize_file(huge, std::uintmax_t{1} << 30);  // sparse: one line of 1 GiB
  fs::create_directory(dir.path() + "/empty");
  ScopedEnv home("HOME", dir.path() + "/empty");
  ScopedEnv runtime("PULSE_RUNTIME_PATH", dir.path());  // no socket in it
  ScopedEnv no_alsa_config("ALSA_CONFIG_PATH", nullptr);
  ScopedEnv alsa_device("ZARN_ALSA_DEVICE", "default");
  ::symlink("fifo", (dir.path() + "/.asoundrc").c_str());
  const struct {
    const char* what;
    const char* variable;
    std::string value;
    const char* server;  // $PULSE_SERVER
    bool (*probe)();
  } cases[] = {
      {"client.conf a FIFO", "PULSE_CLIENTCONFIG", fifo, "", &soundServerMayRun},
      {"client.conf a FIFO, a server named", "PULSE_CLIENTCONFIG", fifo, "unix:/x",
       &soundServerMayRun},
      {"client.conf /dev/zero", "PULSE_CLIENTCONFIG", "/dev/zero", "", &soundServerMayRun},
      {"client.conf of one 1 GiB line", "PULSE_CLIENTCONFIG", huge, "", &soundServerMayRun},
      {"~/.asoundrc a FIFO", "HOME", dir.path(), "", &alsaMayHaveDevice},
      {"ALSA_CONFIG_PATH /dev/zero", "ALSA_CONFIG_PATH", "/dev/zero", "", &alsaMayHaveDevice},
  };
  // What a child that reads nothing peaks at: the test program's own pages
  // (far more under the sanitizers than without).
  const long baseline_kb = probeInChild([] { return false; }, 5).peak_kb;
  ASSERT_GT(baseline_kb, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv setting(c.variable, c.value);
    ScopedEnv server("PULSE_SERVER", c.server);
    const Answer answer = probeInChild(c.probe, 5);
    EXPECT_EQ(answer.result, std::optional<bool>(false)) << "nullopt: no answer within 5 s";
    EXPECT_LT(answer.peak_kb, baseline_kb + 32 * 1024);
  }
}

}  // namespace
}  // namespace zarn
