// A player who saves a score into "highscor.sys" in the current folder:
// the game's own results screen, name entry and save, on the real file
// system, with the keys scripted. For the tests of players who save at the
// same time, and of saves cut short by a kill.
//
//   savescore NAME SCORE [GO]   shows the table (then makes NAME.ready), waits
//                               until the file GO exists, types NAME, saves
//   savescore NAME SCORE --repeat   saves NAME again and again, each time
//                               with a score one higher, until killed
//
// Exit status 0 after the save, 2 with the error code on stderr.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/file_system.h"
#include "console/headless/headless_platform.h"
#include "scores/results.h"

namespace {

int saveOnce(const std::string& name, float score, const std::string& go) {
  zarn::HeadlessPlatform platform;
  zarn::PosixFileSystem files;
  zarn::Console console(platform, files);
  zarn::App app(console);
  app.game.score = score;
  app.game.correct_count = 1;
  app.game.question_number = 2;
  int waits = 0;
  platform.onInputWait([&](zarn::HeadlessPlatform& p) {
    if (++waits == 1) {
      if (!go.empty()) std::ofstream(name + ".ready") << "";
      while (!go.empty() && ::access(go.c_str(), F_OK) != 0) ::usleep(1000);
      p.typeWhenWaiting(name + "\r");
    } else {
      p.typeWhenWaiting(" ");
    }
  });
  try {
    zarn::showResultsScreen(app);
  } catch (const zarn::ConsoleError& e) {
    std::fprintf(stderr, "error %d\n", e.code);
    return 2;
  } catch (const zarn::ScriptEnded&) {
    std::fprintf(stderr, "the score did not qualify\n");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: savescore NAME SCORE [GO | --repeat]\n");
    return 1;
  }
  const std::string name = argv[1];
  float score = std::stof(argv[2]);
  const std::string third = argc > 3 ? argv[3] : "";
  if (third != "--repeat") return saveOnce(name, score, third);
  for (;;) {
    if (int status = saveOnce(name, score, "")) return status;
    score += 1;
  }
}
