// What the benchmarks share: the one form of a result (a table row beside
// its budget and the naive way's figure, and the exit status a missed budget
// gives), the CPU time of a running process as the scheduler counts it, a
// sound server of the benchmark's own, the game folder copied aside, and the
// real program started on a pseudo-terminal. Header-only, like pty_child.h.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

// A PulseAudio daemon with a null sink, in a runtime folder of its own: the
// game plays into it as into any sound server, and its CPU time is counted.
class SoundServer {
 public:
  SoundServer() {
    if (dir_.path().empty()) return;
    const std::string& d = dir_.path();
    socket_ = d + "/native";
    std::ofstream(d + "/default.pa")
        << "load-module module-null-sink sink_name=bench\n"
        << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_ << "\n"
        << "load-module module-suspend-on-idle\n"
        << "set-default-sink bench\n";
    pid_ = fork();
    if (pid_ == 0) {
      setenv("XDG_RUNTIME_DIR", d.c_str(), 1);
      setenv("HOME", d.c_str(), 1);
      setenv("PULSE_RUNTIME_PATH", d.c_str(), 1);
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      std::freopen("/dev/null", "w", stdout);
      std::freopen((d + "/server.log").c_str(), "w", stderr);
      const std::string script = d + "/default.pa";
      execlp("pulseaudio", "pulseaudio", "-n", "-F", script.c_str(), "--daemonize=no",
             "--exit-idle-time=-1", "--use-pid-file=no", "--log-level=error",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once its socket is there.
    for (int i = 0; i < 200 && pid_ > 0; ++i) {
      struct stat st;
      if (stat(socket_.c_str(), &st) == 0) {
        ready_ = true;
        break;
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~SoundServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool ok() const { return ready_; }
  pid_t pid() const { return pid_; }
  // The value of PULSE_SERVER that reaches it.
  std::string address() const { return "unix:" + socket_; }
  const std::string& runtimeDir() const { return dir_.path(); }

  // How many clients are connected now (the game with its device open is
  // one), or -1 when that cannot be asked.
  int clients() const {
    const std::string cmd = "PULSE_SERVER='" + address() + "' pactl list short clients 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    int lines = 0;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) ++lines;
    if (pclose(p) != 0) return -1;
    return lines - 1;  // pactl counts itself
  }

 private:
  TempDir dir_;
  std::string socket_;
  pid_t pid_ = -1;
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
