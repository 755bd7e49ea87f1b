// The program's entry: the game in the terminal it was started from.
#include <cstdio>
#include <memory>
#include <string>

#include "console/file_system.h"
#include "console/terminal/terminal_platform.h"
#include "shell/program.h"

int main() {
  zarn::ensureStandardDescriptors();
  std::string error;
  std::unique_ptr<zarn::TerminalPlatform> terminal = zarn::TerminalPlatform::open(&error);
  if (!terminal) {
    std::fprintf(stderr, "zarnovelle: %s\n", error.c_str());
    return 1;
  }
  zarn::PosixFileSystem files;
  int status = zarn::runProgram(*terminal, files);
  terminal.reset();  // restores the terminal and leaves the last screen on it
  zarn::endBySignal(status);
  return status;
}
