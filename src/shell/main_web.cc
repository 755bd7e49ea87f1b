// The program's entry in a web page: the game, and after its end the last
// screen with a line inviting a new start. The page's pace control is read
// after each choice in the menu, so a change made during a game counts from
// the next one.
#include <optional>
#include <string>

#include "app/pace.h"
#include "console/web/web_file_system.h"
#include "console/web/web_platform.h"
#include "game/countdown.h"
#include "shell/program.h"

namespace {

// The page's choice, told back to the page with the countdown it makes;
// the PC's pace for anything the page should not hold.
zarn::Pace chosenPace(zarn::WebPlatform& platform) {
  const int factor = platform.chosenPaceFactor();
  const zarn::Pace pace =
      zarn::parsePace(factor == 0 ? "untimed" : std::to_string(factor)).value_or(zarn::Pace{});
  platform.describeCountdown(zarn::kStartingBonus, zarn::kBonusPerTick,
                             zarn::countdownPeriod(0, pace), zarn::countdownPeriod(1, pace));
  return pace;
}

}  // namespace

int main() {
  zarn::WebPlatform platform;
  zarn::WebFileSystem files;
  zarn::ProgramSetup setup;
  setup.pace_setting = [&platform] { return chosenPace(platform); };
  for (;;) {
    setup.pace = chosenPace(platform);
    zarn::runProgram(platform, files, setup);
    platform.waitForRestart();
  }
}
