#include "game/game.h"

#include "game/board.h"
#include "scores/results.h"

namespace zarn {

void startGame(App& app) {
  drawBoard(app);
  // One cycle per question; the outcome of each says whether another follows.
  for (;;) {
    switch (beginQuestion(app)) {
      case CycleEnd::kNextQuestion:
        break;
      case CycleEnd::kResults:
        showResultsScreen(app);
        return;
      case CycleEnd::kMenu:
        return;
    }
  }
}

}  // namespace zarn
