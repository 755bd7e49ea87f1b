#include "game/game.h"

#include "game/board.h"
#include "scores/results.h"

namespace zarn {

void startGame(App& app) {
  drawBoard(app);
  // One cycle per question; the outcome of each says whether another follows.
  for (;;) {
    switch (beginQuestion(app)) {
      case CycleEnd::NextQuestion:
        break;
      case CycleEnd::Results:
        showResultsScreen(app);
        return;
      case CycleEnd::Menu:
        return;
    }
  }
}

}  // namespace zarn
