// Input: the terminal's bytes decoded into the game's keys (see
// terminal_keys.h for why not through curses), and the one place the
// program blocks: until input, a signal or a deadline.
#include <errno.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <optional>

#include "console/terminal/terminal_keys.h"
#include "console/terminal/terminal_state.h"

namespace zarn {

using namespace terminal;

namespace {

// Reads taken in one go, so that a flood of input cannot hold the program.
constexpr int kMaxReadsPerWait = 16;
// Keys enough for one wait: more than the console's type-ahead holds, so a
// paste's rest waits in the terminal for the next wait instead of in memory
// (the console drops what its queue cannot take either way).
constexpr size_t kKeysPerWait = 64;
// The bytes of one key come together; an ESC with nothing after it for this
// long is the Esc key.
constexpr std::chrono::milliseconds kSequenceWait{25};

}  // namespace

void TerminalPlatform::State::prepareDecoder() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  // A locale of one byte a character: what each high byte stands for in it.
  KeyDecoder::HighBytes high{};
  for (int b = 0x80; b < 0x100; ++b) {
    char byte = static_cast<char>(b);
    wchar_t wc = 0;
    std::mbstate_t state{};
    if (std::mbrtowc(&wc, &byte, 1, &state) == 1) high[b - 0x80] = static_cast<char32_t>(wc);
  }
  decoder = KeyDecoder(high);
}

void TerminalPlatform::State::readKeys(std::vector<Key>& keys) {
  const size_t before = keys.size();
  // Held bytes time out before newer ones are read: whatever came later
  // was typed later.
  if (decoder.pending() && Clock::now() >= decoder_due) decoder.timeOut(keys);
  for (int i = 0; i < kMaxReadsPerWait; ++i) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hangUp();
    char buf[4096];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0) hangUp();
    decoder.feed(std::string_view(buf, static_cast<size_t>(n)), keys);
    if (decoder.pending()) decoder_due = Clock::now() + kSequenceWait;
    if (keys.size() - before >= kKeysPerWait) break;
  }
  // Typed while the game could not be seen: not the game's.
  if (!fits) keys.resize(before);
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
  double d = wake - t;
  if (decoder.pending()) {
    d = std::min(d, std::chrono::duration<double>(decoder_due - Clock::now()).count());
  }
  if (std::isfinite(d)) {
    d = std::max(0.0, d);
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
