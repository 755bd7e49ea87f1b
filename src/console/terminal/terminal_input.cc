// Input: keys from curses decoded into the game's codes, and the one place
// the program blocks: until input, a signal or a deadline.
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "console/terminal/terminal_keys.h"
#include "console/terminal/terminal_state.h"

namespace zarn {
namespace {

// Keys taken in one go, so that a flood of input cannot hold the program.
constexpr int kMaxKeysPerWait = 4096;

}  // namespace

void TerminalPlatform::State::readKeys(std::vector<Key>& keys) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hangUp();
  for (int i = 0; i < kMaxKeysPerWait; ++i) {
    wint_t value = 0;
    int rc = get_wch(&value);
    if (rc == ERR) break;
    if (rc == KEY_CODE_YES && value == KEY_RESIZE) {
      checkSize(false);
      continue;
    }
    std::optional<Key> key = decodeKey(rc == KEY_CODE_YES, static_cast<unsigned>(value));
    if (key) keys.push_back(std::move(*key));
  }
}

void TerminalPlatform::State::drainWakePipe() {
  char buf[64];
  while (read(wake_read, buf, sizeof buf) > 0) {
  }
}

void TerminalPlatform::State::block(double wake, double t) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read, POLLIN, 0}};
  timespec ts{};
  timespec* timeout = nullptr;
  if (std::isfinite(wake)) {
    double d = std::max(0.0, wake - t);
    ts.tv_sec = static_cast<time_t>(d);
    ts.tv_nsec =
        std::min(999999999L, static_cast<long>((d - static_cast<double>(ts.tv_sec)) * 1e9));
    timeout = &ts;
  }
  int n = ppoll(fds, 2, timeout, nullptr);
  if (n <= 0) return;
  if ((fds[1].revents & POLLIN) != 0) drainWakePipe();
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hangUp();
}

}  // namespace zarn
