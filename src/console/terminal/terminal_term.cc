// The terminal TERM names, looked at before curses starts on it. Alone in
// its file: <term.h> defines macros with everyday names.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/terminal/terminal_state.h"

// Last, after every header that could meet its macros.
#include <term.h>

namespace zarn::terminal {

std::string unusableTerminal() {
  const char* name = std::getenv("TERM");
  const std::string term = std::string("(TERM=") + (name != nullptr ? name : "") + ")";
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    return "cannot start curses on this terminal " + term;
  }
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return "this terminal cannot place the cursor " + term;
  return "";
}

}  // namespace zarn::terminal
