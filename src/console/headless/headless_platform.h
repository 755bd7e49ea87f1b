// The test double under the console: a virtual clock that moves only when the
// program waits (jumping to the next deadline or scripted key), scripted keys,
// a log of every tone and the last screen shown. A whole game plays in
// milliseconds of real time.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "console/platform.h"

namespace zarn {

// Thrown by waitInput when the program would wait with nothing left that
// could ever wake it (no scripted key and no deadline), or past the time
// limit: the script has ended.
struct ScriptEnded {
  double at = 0;
};

class HeadlessPlatform : public Platform {
 public:
  using WaitHook = std::function<void(HeadlessPlatform&)>;

  HeadlessPlatform() = default;

  // Scripted input. `press` and `type` deliver at a virtual time (seconds
  // from the start); `type` makes one key of every byte.
  void press(double at, Key key);
  void type(double at, std::string_view chars);
  // Delivers `keys` together, `delay` seconds after the program next waits
  // for a key once the earlier keys given this way have arrived. This
  // follows the program's own pace, whatever its tones and pauses took.
  void pressWhenWaiting(std::vector<Key> keys, double delay = 0);
  void typeWhenWaiting(std::string_view chars, double delay = 0);
  // Called whenever the program is about to wait for a key with no scripted
  // key due; the hook may read presented() and script more keys.
  void onInputWait(WaitHook hook) { hook_ = std::move(hook); }

  // A wait that would pass this virtual time throws ScriptEnded.
  void setTimeLimit(double seconds) { time_limit_ = seconds; }
  // The clock's reading now (0 <= seconds < 86400); it then runs with the
  // virtual time.
  void setSecondsSinceMidnight(double seconds) { midnight_ = seconds - now_; }
  void setPrintPace(double seconds) { pace_ = seconds; }
  void setToneLead(double seconds) { lead_ = seconds; }

  const std::vector<Tone>& tones() const { return tones_; }
  const Screen& presented() const { return presented_; }
  int presentCount() const { return presents_; }
  // Waits in which virtual time moved: what a real platform would block on.
  int blockingWaits() const { return blocking_waits_; }

  double now() override { return now_; }
  // Passes midnight as a real clock does: back to 0 after 86399.99...
  double secondsSinceMidnight() override;
  void present(const Screen& screen) override;
  void waitInput(double deadline, bool for_input, std::vector<Key>& keys) override;
  void startTone(const Tone& tone) override { tones_.push_back(tone); }
  double toneLead() const override { return lead_; }
  double printPace() const override { return pace_; }

 private:
  struct Timed {
    double at;
    Key key;
    bool relative;  // scheduled from relative_
  };
  struct Relative {
    std::vector<Key> keys;
    double delay;
  };
  void schedule(double at, Key key, bool relative);

  double now_ = 0;
  double midnight_ = 36000;  // 10:00 in the morning
  double time_limit_ = 1e7;
  double pace_ = 0;
  double lead_ = 0;
  std::deque<Timed> timed_;  // sorted by time, stable
  std::deque<Relative> relative_;
  int relative_in_flight_ = 0;
  WaitHook hook_;
  std::vector<Tone> tones_;
  Screen presented_;
  int presents_ = 0;
  int blocking_waits_ = 0;
};

}  // namespace zarn
