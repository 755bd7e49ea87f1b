#include "testing/sound_server_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

#include "testing/wave_analysis_test_support.h"

namespace zarn {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(5);
constexpr auto kPoll = std::chrono::milliseconds(10);
// The null sink's first block, rendered before any client asked for less.
constexpr auto kFirstBlock = std::chrono::milliseconds(2200);
// How far behind the sink the recording may be.
constexpr auto kRecorderLag = std::chrono::milliseconds(60);

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t colon = dirs.find(':', at);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string candidate = dirs.substr(at, colon - at) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    at = colon + 1;
  }
  return false;
}

// Runs `argv` with its standard output and error at `out` (appended), in
// our environment with `env` put over it. The child ends with us. Everything
// it needs is made before the fork: the child only calls what is safe there.
pid_t launch(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& out) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& set) {
      return set.compare(0, name.size() + 1, std::string(name) + "=") == 0;
    });
    if (!replaced) environment.emplace_back(entry);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(127);
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  const int null = ::open("/dev/null", O_RDONLY);
  if (fd >= 0) {
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
  }
  if (null >= 0) ::dup2(null, STDIN_FILENO);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execvpe(args[0], args.data(), envp.data());
  ::_exit(127);
}

void stop(pid_t* pid, int signal) {
  if (*pid <= 0) return;
  ::kill(*pid, signal);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (::waitpid(*pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(*pid, SIGKILL);
      ::waitpid(*pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kPoll);
  }
  *pid = -1;
}

bool accepts(const std::string& socket_path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

bool exited(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

std::unique_ptr<TestSoundServer> TestSoundServer::start(const Options& options, std::string* why) {
  if (!onPath("pulseaudio")) {
    *why = "no pulseaudio program on PATH (Debian: apt-get install pulseaudio)";
    return nullptr;
  }
  char folder[] = "/tmp/zarn_sound_XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    *why = std::string("cannot make a runtime folder: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<TestSoundServer> server(new TestSoundServer);
  server->folder_ = folder;
  const std::string socket_path = server->folder_ + "/native";
  server->address_ = "unix:" + socket_path;

  std::vector<std::string> argv = {
      "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
      // As a desktop's server runs (rtkit grants it), where the system lets it.
      "--realtime=yes", "--high-priority=yes", "--log-target=stderr",
      "--load=module-null-sink sink_name=zarn_test format=float32le rate=48000 channels=1 "
      "norewinds=1",
      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_path};
  if (options.suspend_when_idle) argv.push_back("--load=module-suspend-on-idle timeout=1");
  const std::vector<std::string> env = {
      "HOME=" + server->folder_, "XDG_RUNTIME_DIR=" + server->folder_,
      "PULSE_RUNTIME_PATH=" + server->folder_, "PULSE_STATE_PATH=" + server->folder_};
  server->server_ = launch(argv, env, server->folder_ + "/server.log");
  if (server->server_ < 0) {
    *why = "cannot start pulseaudio";
    return nullptr;
  }
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + kStartTimeout;
  while (!accepts(socket_path)) {
    if (exited(server->server_)) {
      server->server_ = -1;
      std::ifstream log(server->folder_ + "/server.log");
      *why = "pulseaudio ended at start: " +
             std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
      return nullptr;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      *why = "pulseaudio did not take clients within 5 s";
      return nullptr;
    }
    std::this_thread::sleep_for(kPoll);
  }
  if (options.record) {
    server->recording_ = server->folder_ + "/recording.raw";
    server->recorder_ = launch({"parec", "--server=" + server->address_,
                                "--device=zarn_test.monitor", "--format=float32le", "--rate=48000",
                                "--channels=1", "--raw", "--latency-msec=5", server->recording_},
                               {}, server->folder_ + "/recorder.log");
    struct stat st {};
    while (::stat(server->recording_.c_str(), &st) != 0 || st.st_size == 0) {
      if (server->recorder_ < 0 || exited(server->recorder_)) {
        server->recorder_ = -1;
        *why = "parec did not start (Debian: pulseaudio-utils)";
        return nullptr;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        *why = "parec recorded nothing within 5 s";
        return nullptr;
      }
      std::this_thread::sleep_for(kPoll);
    }
    std::this_thread::sleep_until(started + kFirstBlock);
  }
  return server;
}

TestSoundServer::~TestSoundServer() {
  stop(&recorder_, SIGTERM);
  stop(&server_, SIGTERM);
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void TestSoundServer::startRecording() {
  struct stat st {};
  recording_from_ = ::stat(recording_.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
  recording_from_ -= recording_from_ % sizeof(float);
}

std::size_t TestSoundServer::recordedFrames() const {
  struct stat st {};
  return ::stat(recording_.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) / sizeof(float)
                                              : 0;
}

std::vector<float> TestSoundServer::stopRecording() {
  std::this_thread::sleep_for(kRecorderLag);
  std::vector<float> samples = readFloatFile(recording_);
  const std::size_t from = std::min(samples.size(), recording_from_ / sizeof(float));
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(from));
  return samples;
}

}  // namespace zarn
