/*
 * Plays a script of keys back to the program on a virtual clock. Keys wait in two queues, one
 * sorted by absolute time and one of batches that are timed only when the program asks for input.
 * waitInput joins them: it may turn the next batch into timed keys, jumps the clock to the
 * deadline or the first key, whichever is earlier, and hands over what has fallen due.
 */
#include "console/headless/headless_platform.h"

#include <algorithm>
#include <cmath>

namespace zarn {

void HeadlessPlatform::schedule(double at, Key key, bool relative) {
  // upper_bound places a key after those with the same time, so type(13, "ab") delivers a before
  // b.
  auto pos = std::upper_bound(timed_.begin(), timed_.end(), at,
                              [](double t, const Timed& k) { return t < k.at; });
  timed_.insert(pos, Timed{at, std::move(key), relative});
}

void HeadlessPlatform::press(double at, Key key) { schedule(at, std::move(key), false); }

void HeadlessPlatform::type(double at, std::string_view chars) {
  for (char c : chars) press(at, Key(1, c));
}

void HeadlessPlatform::pressWhenWaiting(std::vector<Key> keys, double delay) {
  relative_.push_back(Relative{std::move(keys), delay});
}

void HeadlessPlatform::typeWhenWaiting(std::string_view chars, double delay) {
  std::vector<Key> keys;
  for (char c : chars) keys.emplace_back(1, c);
  pressWhenWaiting(std::move(keys), delay);
}

double HeadlessPlatform::secondsSinceMidnight() {
  constexpr double kDay = 86400;
  // fmod keeps the sign of its first argument, so a sum of -10 is lifted to 86390.
  double t = std::fmod(midnight_ + now_, kDay);
  return t < 0 ? t + kDay : t;
}

void HeadlessPlatform::present(const Screen& screen) {
  presented_ = screen;
  ++presents_;
}

void HeadlessPlatform::waitInput(double deadline, bool for_input, std::vector<Key>& keys) {
  const bool blocking = deadline > now_;
  if (for_input && blocking) {
    bool due = !timed_.empty() && timed_.front().at <= now_;
    // The hook runs before the batches are looked at, so a batch it adds is timed for this same
    // wait.
    if (!due && relative_in_flight_ == 0 && relative_.empty() && hook_) hook_(*this);
    if (relative_in_flight_ == 0 && !relative_.empty()) {
      Relative next = std::move(relative_.front());
      relative_.pop_front();
      for (Key& key : next.keys) {
        schedule(now_ + next.delay, std::move(key), true);
        ++relative_in_flight_;
      }
    }
  }
  double target = deadline;
  if (!timed_.empty()) target = std::min(target, timed_.front().at);
  // Thrown before the clock moves, so ScriptEnded carries the time at which the program began this
  // wait.
  if (std::isinf(target) || target > time_limit_) throw ScriptEnded{now_};
  if (target > now_) {
    now_ = target;
    ++blocking_waits_;
  }
  while (!timed_.empty() && timed_.front().at <= now_) {
    if (timed_.front().relative) --relative_in_flight_;
    keys.push_back(std::move(timed_.front().key));
    timed_.pop_front();
  }
}

}  // namespace zarn
