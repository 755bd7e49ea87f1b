// The bonus countdown: its arming and its timer handler.
#include "app/print.h"
#include "game/board.h"

namespace zarn {

void armCountdown(App& app) {
  Console& c = app.console;
  // setTimer restarts a running timer and timerOn starts a stopped one, so
  // either way the period counts from now.
  c.setTimer(app.game.tick_count < 1 ? 4 : 1, [&app] { countdownTick(app); });
  c.timerOn();
  app.game.rearm_requested = false;
}

void countdownTick(App& app) {
  Console& c = app.console;
  GameState& g = app.game;
  g.tick_count += 1;
  const float k = g.tick_count;
  c.setColor(4);
  printAt(c, 4, static_cast<int>(60 - 5 * (k - 1)), "     ");
  c.tone(780 + 50 * (k - 1), 1);
  g.bonus -= 10;
  if (g.bonus == 0) {
    // A handler must not leave the wait itself; the wait sees this flag after
    // its poll, an outcome after its first timerOff. The timer stays on until
    // then.
    g.time_expired = true;
    return;
  }
  c.setColor(4);
  printNumberAt(c, 19, 44, g.bonus);
  c.timerOff();
  g.rearm_requested = true;
}

}  // namespace zarn
