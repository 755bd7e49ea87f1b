// A child process on a pseudo-terminal that the caller owns, for the
// terminal benchmarks: what the child writes to its terminal arrives here
// byte for byte and with its timing, and keys written here reach it as
// typed. Header-only so that programs in bench/ can use it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace zarn::e2e {

class PtyChild {
 public:
  using Clock = std::chrono::steady_clock;

  // Forks `body` onto a new 80 x 25 terminal with TERM and LC_CTYPE set; the
  // child exits with body's return value.
  PtyChild(const std::function<int()>& body, const char* term = "xterm-256color") {
    struct winsize ws = {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      setenv("TERM", term, 1);
      setenv("LC_CTYPE", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      _exit(body());
    }
  }
  ~PtyChild() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool ok() const { return pid_ > 0 && master_ >= 0; }
  pid_t pid() const { return pid_; }
  int master() const { return master_; }

  void type(std::string_view keys) {
    while (!keys.empty()) {
      ssize_t n = ::write(master_, keys.data(), keys.size());
      if (n <= 0) return;
      keys.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Appends what the child writes within `seconds` (or until it closes its
  // terminal) to *out; returns the number of bytes read.
  size_t readFor(double seconds, std::string* out) {
    return readUntil(Clock::now() + toDuration(seconds), out,
                     [](const std::string&) { return false; });
  }

  // Reads until `done(*out)` holds, the child closes its terminal or the
  // deadline passes. True when `done` held.
  template <typename Done>
  bool readUntilDone(double seconds, std::string* out, Done done) {
    readUntil(Clock::now() + toDuration(seconds), out, done);
    return done(*out);
  }

  // Reads until nothing arrives for `quiet` seconds (or `limit` passes).
  size_t readUntilQuiet(double quiet, double limit, std::string* out) {
    size_t total = 0;
    auto end = Clock::now() + toDuration(limit);
    while (Clock::now() < end) {
      size_t n = readFor(quiet, out);
      total += n;
      if (n == 0) break;
    }
    return total;
  }

  // Waits up to `seconds` for the child to end without reading what it
  // writes; its exit status (128 + signal when killed), or -1 when it is
  // still there.
  int waitWithoutReading(double seconds) {
    const auto end = Clock::now() + toDuration(seconds);
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        waited_ = true;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
      }
      if (Clock::now() > end) return -1;
      usleep(2000);
    }
  }

  // Waits for the child; its exit status (128 + signal when killed) and
  // its resource use.
  int wait(struct rusage* usage) {
    int status = 0;
    std::string sink;
    for (;;) {
      pid_t r = wait4(pid_, &status, WNOHANG, usage);
      if (r == pid_) break;
      readFor(0.05, &sink);  // keep its output flowing
    }
    waited_ = true;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }

 private:
  static Clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }

  template <typename Done>
  size_t readUntil(Clock::time_point end, std::string* out, Done done) {
    size_t total = 0;
    while (!done(*out)) {
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now());
      if (left.count() <= 0) break;
      pollfd p{master_, POLLIN, 0};
      struct timespec ts = {static_cast<time_t>(left.count() / 1000000),
                            static_cast<long>(left.count() % 1000000) * 1000};
      if (ppoll(&p, 1, &ts, nullptr) <= 0) continue;
      char buf[8192];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;  // the child closed its terminal (EIO)
      out->append(buf, static_cast<size_t>(n));
      total += static_cast<size_t>(n);
    }
    return total;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool waited_ = false;
};

}  // namespace zarn::e2e
