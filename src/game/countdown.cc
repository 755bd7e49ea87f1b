// The bonus countdown: its arming and its timer handler.
#include "game/countdown.h"

#include <string>

#include "app/print.h"

namespace zarn {

double countdownPeriod(float tick_count, Pace pace) {
  return (tick_count < 1 ? kFirstTickSeconds : kTickSeconds) * pace.factor;
}

void armCountdown(App& app) {
  Console& c = app.console;
  if (!app.pace.untimed()) {
    // setTimer restarts a running timer and timerOn starts a stopped one, so
    // either way the period counts from now.
    c.setTimer(countdownPeriod(app.game.tick_count, app.pace), [&app] { countdownTick(app); });
    c.timerOn();
  }
  app.game.rearm_requested = false;
}

void countdownTick(App& app) {
  Console& c = app.console;
  GameState& g = app.game;
  g.tick_count += 1;
  const float k = g.tick_count;
  c.setColor(4);
  // Tick k erases mark kMarkCount + 1 - k: the rightmost one left.
  printAt(c, kMarksRow, markColumn(kMarkCount + 1 - static_cast<int>(k)),
          std::string(kMarkWidth, ' '));
  c.tone(kFirstTickHz + kTickHzStep * (k - 1), kTickToneTicks);
  g.bonus -= kBonusPerTick;
  if (g.bonus == 0) {
    // A handler must not leave the wait itself; the wait sees this flag after
    // its poll, an outcome after its first timerOff. The timer stays on until
    // then.
    g.time_expired = true;
    return;
  }
  c.setColor(4);
  printNumberAt(c, kBonusRow, kBonusValueColumn, g.bonus);
  c.timerOff();
  g.rearm_requested = true;
}

}  // namespace zarn
