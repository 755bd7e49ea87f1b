// The program's entry: the game in the terminal it was started from.
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "console/file_system.h"
#include "console/terminal/terminal_platform.h"
#include "shell/program.h"

int main() {
  // One malloc arena for the whole process. The threads that open and feed
  // the sound device would otherwise get one each, 52 and 120 kB resident at
  // the menu, where the same allocations take 136 kB of the one heap; they
  // allocate little, so sharing its lock is cheap.
  mallopt(M_ARENA_MAX, 1);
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
