// The program's entry in a web page: the game, and after its end the last
// screen with a line inviting a new start.
#include "console/web/web_file_system.h"
#include "console/web/web_platform.h"
#include "shell/program.h"

int main() {
  zarn::WebPlatform platform;
  zarn::WebFileSystem files;
  for (;;) {
    zarn::runProgram(platform, files);
    platform.waitForRestart();
  }
}
