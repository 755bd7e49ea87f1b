// What the benchmarks share: the one form of a result (a table row beside
// its budget and the naive way's figure, and the exit status a missed budget
// gives), the CPU time of a running process as the scheduler counts it, a
// sound server of the benchmark's own, the game folder copied aside, and the
// real program started on a pseudo-terminal. Header-only, like pty_child.h.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pty_child.h"

namespace zarn::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Rows of the results table. Each is printed at once as
//   | what | measured | budget | naive way, same run | ok or MISSED |
// (`./check bench` gathers these lines from every benchmark into one table).
class Report {
 public:
  void row(const std::string& what, const std::string& measured, const std::string& budget,
           const std::string& baseline, bool ok) {
    std::printf("| %s | %s | %s | %s | %s |\n", what.c_str(), measured.c_str(), budget.c_str(),
                baseline.c_str(), ok ? "ok" : "MISSED");
    std::fflush(stdout);
    if (!ok) missed_ = true;
  }
  // A benchmark that could not measure at all.
  void failed(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    broken_ = true;
  }
  // 0 when every budget held, 2 when one was missed, 1 when a measure failed.
  int exitStatus() const { return broken_ ? 1 : missed_ ? 2 : 0; }

 private:
  bool missed_ = false;
  bool broken_ = false;
};

inline std::string format(const char* fmt, double a, double b = 0, double c = 0, double d = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

inline double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

inline double median(const std::vector<double>& v) {
  if (v.empty()) return 0;
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  size_t n = s.size();
  return n % 2 == 1 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

// CPU time and wakeups of a running process, all its threads, from the
// scheduler's own counts (nanoseconds, unlike the 10 ms steps of getrusage
// on a process that is not ours to wait for).
struct CpuUse {
  double seconds = 0;
  long wakeups = 0;  // times a thread was put on a CPU
};

inline CpuUse cpuUse(pid_t pid) {
  CpuUse use;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return use;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
    unsigned long long on_cpu = 0, waiting = 0, slices = 0;
    if (in >> on_cpu >> waiting >> slices) {
      use.seconds += static_cast<double>(on_cpu) * 1e-9;
      use.wakeups += static_cast<long>(slices);
    }
  }
  closedir(dir);
  return use;
}

inline CpuUse operator-(const CpuUse& a, const CpuUse& b) {
  return {a.seconds - b.seconds, a.wakeups - b.wakeups};
}

// A folder of the benchmark's own under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/zarn-bench-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Ends a process this program started: SIGTERM, up to `seconds` for it to
// go, then SIGKILL. Always reaps it.
inline void stopProcess(pid_t pid, double seconds = 3) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) return;  // gone (or not ours)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A sound server with a null sink named "bench", in a runtime folder of its
// own: the game plays into it as into any sound server, and the CPU time of
// all its processes is counted. Either a PulseAudio daemon, or PipeWire
// with its pulse service: pipewire (the null sink from a configuration of
// our own), wireplumber (which links streams to the sink; it wants a
// session bus, so a dbus-daemon of our own runs beside it) and
// pipewire-pulse. Every process it starts is ended with it, and ends if
// this program dies first.
class SoundServer {
 public:
  enum class Kind { PulseAudio, PipeWire };

  explicit SoundServer(Kind kind = Kind::PulseAudio) : kind_(kind) {
    if (dir_.path().empty()) {
      why_ = "no temporary folder";
      return;
    }
    if (kind_ == Kind::PulseAudio) {
      startPulseAudio();
    } else {
      startPipeWire();
    }
  }
  ~SoundServer() {
    // The last started first: the pulse service, the session manager, the
    // graph, the bus.
    for (auto it = started_.rbegin(); it != started_.rend(); ++it) stopProcess(*it);
  }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool ok() const { return ready_; }
  // Why it is not ok(): which process did not start, and where its log is.
  const std::string& why() const { return why_; }
  const char* name() const { return kind_ == Kind::PulseAudio ? "PulseAudio" : "PipeWire"; }
  // The processes whose CPU is the server's: pulseaudio, or pipewire,
  // wireplumber and pipewire-pulse.
  const std::vector<pid_t>& pids() const { return counted_; }
  // The value of PULSE_SERVER that reaches it.
  std::string address() const { return "unix:" + socket_; }
  const std::string& runtimeDir() const { return runtime_; }

  // How many clients are connected now (the game with its device open is
  // one), or -1 when that cannot be asked. On PipeWire its own processes
  // are clients too.
  int clients() const {
    const int lines = pactlLines("clients");
    return lines < 0 ? -1 : lines - 1;  // pactl counts itself
  }
  // How many playback streams are connected now, or -1.
  int streams() const { return pactlLines("sink-inputs"); }

 private:
  int pactlLines(const char* what) const {
    const std::string cmd =
        "PULSE_SERVER='" + address() + "' pactl list short " + what + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    int lines = 0;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) ++lines;
    if (pclose(p) != 0) return -1;
    return lines;
  }

  // Forks `argv` with the server's environment, its output to `log` in the
  // folder. Remembered so that it is ended with the server.
  pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string log_path = dir_.path() + "/" + log;
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);  // the benchmark is already gone
      for (const auto& [name, value] : env_) {
        if (value.empty()) {
          unsetenv(name.c_str());
        } else {
          setenv(name.c_str(), value.c_str(), 1);
        }
      }
      std::freopen("/dev/null", "r", stdin);
      std::freopen("/dev/null", "w", stdout);
      std::freopen(log_path.c_str(), "w", stderr);
      execvp(args[0], args.data());
      std::fprintf(stderr, "cannot run %s\n", args[0]);
      std::fflush(stderr);
      _exit(127);
    }
    if (pid > 0) started_.push_back(pid);
    return pid;
  }

  // Whether `pid` has ended; once reaped, it is no longer ours to stop.
  bool ended(pid_t pid) {
    if (pid <= 0) return true;
    if (waitpid(pid, nullptr, WNOHANG) != pid) return false;
    started_.erase(std::remove(started_.begin(), started_.end(), pid), started_.end());
    return true;
  }

  // Waits up to `seconds` for `path` to appear; false when it did not or
  // when `pid` ended first.
  bool awaitPath(const std::string& path, pid_t pid, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 40); ++i) {
      struct stat st;
      if (stat(path.c_str(), &st) == 0) return true;
      if (ended(pid)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  // Records why it failed: `what`, and the last lines of its log.
  void fail(const std::string& what, const std::string& log) {
    why_ = what;
    std::ifstream in(dir_.path() + "/" + log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const size_t from = lines.size() > 3 ? lines.size() - 3 : 0;
    for (size_t i = from; i < lines.size(); ++i) why_ += "\n  " + log + ": " + lines[i];
  }

  void startPulseAudio() {
    const std::string& d = dir_.path();
    runtime_ = d;
    socket_ = d + "/native";
    std::ofstream(d + "/default.pa")
        << "load-module module-null-sink sink_name=bench\n"
        << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_ << "\n"
        << "load-module module-suspend-on-idle\n"
        << "set-default-sink bench\n";
    env_ = {{"XDG_RUNTIME_DIR", d},
            {"HOME", d},
            {"PULSE_RUNTIME_PATH", d},
            {"DBUS_SESSION_BUS_ADDRESS", ""}};
    pid_t pid = spawn({"pulseaudio", "-n", "-F", d + "/default.pa", "--daemonize=no",
                       "--exit-idle-time=-1", "--use-pid-file=no", "--log-level=error"},
                      "server.log");
    if (pid <= 0 || !awaitPath(socket_, pid, 5)) {
      fail("pulseaudio did not start (is it installed?)", "server.log");
      return;
    }
    counted_ = {pid};
    ready_ = true;
  }

  void startPipeWire() {
    const std::string& d = dir_.path();
    runtime_ = d + "/run";
    socket_ = runtime_ + "/pulse/native";
    std::error_code ec;
    std::filesystem::create_directories(d + "/config/pipewire/pipewire.conf.d", ec);
    std::filesystem::create_directories(d + "/state", ec);
    std::filesystem::create_directories(runtime_, ec);
    chmod(runtime_.c_str(), 0700);
    // Added to the installed pipewire.conf: a null sink that drives itself.
    std::ofstream(d + "/config/pipewire/pipewire.conf.d/bench.conf")
        << "context.objects = [\n"
        << "  { factory = adapter\n"
        << "    args = {\n"
        << "      factory.name     = support.null-audio-sink\n"
        << "      node.name        = bench\n"
        << "      media.class      = Audio/Sink\n"
        << "      audio.position   = [ FL FR ]\n"
        << "      object.linger    = true\n"
        << "      priority.session = 1009\n"
        << "      priority.driver  = 1009\n"
        << "    }\n"
        << "  }\n"
        << "]\n";
    const std::string bus = runtime_ + "/bus";
    env_ = {{"HOME", d},
            {"XDG_RUNTIME_DIR", runtime_},
            {"XDG_CONFIG_HOME", d + "/config"},
            {"XDG_STATE_HOME", d + "/state"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus},
            {"PIPEWIRE_CONFIG_DIR", ""},
            {"PIPEWIRE_RUNTIME_DIR", ""},
            {"PIPEWIRE_REMOTE", ""},
            {"PULSE_SERVER", ""},
            {"PULSE_RUNTIME_PATH", ""},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""}};
    pid_t dbus =
        spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus},
              "dbus.log");
    if (dbus <= 0 || !awaitPath(bus, dbus, 5)) {
      fail("dbus-daemon did not start (is dbus installed?)", "dbus.log");
      return;
    }
    pid_t graph = spawn({"pipewire"}, "pipewire.log");
    if (graph <= 0 || !awaitPath(runtime_ + "/pipewire-0", graph, 5)) {
      fail("pipewire did not start (is pipewire installed?)", "pipewire.log");
      return;
    }
    pid_t session = spawn({"wireplumber"}, "wireplumber.log");
    pid_t pulse = spawn({"pipewire-pulse"}, "pipewire-pulse.log");
    if (pulse <= 0 || !awaitPath(socket_, pulse, 5)) {
      fail("pipewire-pulse did not start (is pipewire-pulse installed?)", "pipewire-pulse.log");
      return;
    }
    // Ready once the session manager is one of the graph's clients (it
    // links the streams) and the sink is there.
    bool managed = false;
    bool sink = false;
    for (int i = 0; i < 100 && !(managed && sink); ++i) {
      if (ended(session)) break;
      managed = managed || pactlHas("clients", "wireplumber");
      sink = sink || pactlHas("sinks", "bench");
      if (!(managed && sink)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!managed) {
      fail("wireplumber did not start (is wireplumber installed?)", "wireplumber.log");
      return;
    }
    if (!sink) {
      fail("PipeWire has no null sink", "pipewire.log");
      return;
    }
    counted_ = {graph, session, pulse};
    ready_ = true;
  }

  bool pactlHas(const char* what, const char* text) const {
    const std::string cmd =
        "PULSE_SERVER='" + address() + "' pactl list short " + what + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return false;
    bool found = false;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) found = found || std::strstr(buf, text);
    pclose(p);
    return found;
  }

  Kind kind_;
  TempDir dir_;
  std::string runtime_;
  std::string socket_;
  std::vector<std::pair<std::string, std::string>> env_;  // an empty value unsets it
  std::vector<pid_t> started_;
  std::vector<pid_t> counted_;
  std::string why_;
  bool ready_ = false;
};

// The game folder (build/game) copied aside, so that no run changes the
// real high-score table.
class GameCopy {
 public:
  explicit GameCopy(const std::string& from) {
    std::error_code ec;
    std::filesystem::copy(from, dir_.path(), std::filesystem::copy_options::recursive, ec);
    ok_ = !ec && std::filesystem::exists(dir_.path() + "/zarnovelle");
  }
  bool ok() const { return ok_; }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool ok_ = false;
};

// Starts the real program in `folder` on a pseudo-terminal of its own. With
// `sound` it plays to that server; without, as on a machine where no server
// runs: no PULSE_SERVER, an empty runtime folder (and ALSA's configuration
// nowhere), so it runs silent.
inline std::function<int()> gameBody(const std::string& folder, const SoundServer* sound) {
  return [folder, sound] {
    if (chdir(folder.c_str()) != 0) return 2;
    if (sound != nullptr) {
      setenv("PULSE_SERVER", sound->address().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", sound->runtimeDir().c_str(), 1);
    } else {
      unsetenv("PULSE_SERVER");
      unsetenv("PULSE_RUNTIME_PATH");
      setenv("XDG_RUNTIME_DIR", "/nonexistent/zarn-bench", 1);
      setenv("ALSA_CONFIG_PATH", "/nonexistent/zarn-bench", 1);
    }
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    execl("./zarnovelle", "zarnovelle", static_cast<char*>(nullptr));
    return 3;
  };
}

// Reads until `text` has come (in what arrives from now on) or `seconds`
// pass; false when it never came.
inline bool awaitText(e2e::PtyChild& child, const std::string& text, double seconds,
                      std::string* out = nullptr) {
  std::string local;
  std::string& o = out != nullptr ? *out : local;
  o.clear();
  return child.readUntilDone(
      seconds, &o, [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

// Wall-clock times at which output arrived in bursts: a burst starts after
// at least `gap` seconds of silence. Reads for `seconds` or until `bursts`
// have started.
inline std::vector<Clock::time_point> burstStarts(e2e::PtyChild& child, double seconds, double gap,
                                                  size_t bursts) {
  std::vector<Clock::time_point> starts;
  auto end = Clock::now() +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Clock::time_point last = Clock::time_point::min();
  while (Clock::now() < end && starts.size() < bursts) {
    pollfd p{child.master(), POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    Clock::time_point at = Clock::now();
    char buf[8192];
    ssize_t n = ::read(child.master(), buf, sizeof buf);
    if (n <= 0) break;
    if (last == Clock::time_point::min() || msSince(last, at) > gap * 1e3) starts.push_back(at);
    last = at;
  }
  return starts;
}

}  // namespace zarn::bench
