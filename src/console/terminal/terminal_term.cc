// The terminal TERM names, looked at before curses starts on it, and what it
// and the environment say about colours. Alone in its file: <term.h>
// defines macros with everyday names.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/terminal/terminal_state.h"

// Last, after every header that could meet its macros.
#include <term.h>

namespace zarn::terminal {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A capability of the loaded terminfo entry that is there in any form
// (RGB is a flag in some entries, a number or a string in others).
bool hasCapability(const char* name) {
  if (tigetflag(name) > 0) return true;
  if (tigetnum(name) > 0) return true;
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

// The terminal type, as a message names it.
std::string termNamed() {
  const std::string term = environment("TERM");
  return term.empty() ? "(TERM is not set)" : "(TERM=" + term + ")";
}

}  // namespace

std::string cannotStartCurses() {
  // curses reads the terminal's description from a file: with no
  // descriptor left for it, that is the cause, whatever TERM says.
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
  } else if (errno == EMFILE) {
    return "cannot start curses: too many open files";
  } else if (errno == ENFILE) {
    return "cannot start curses: too many open files in the system";
  }
  return "cannot start curses on this terminal " + termNamed();
}

std::string unusableTerminal() {
  const std::string term = termNamed();
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return cannotStartCurses();
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return "this terminal cannot place the cursor " + term;
  return "";
}

ColorFacts colorFacts() {
  ColorFacts f;
  f.term = environment("TERM");
  f.colorterm = environment("COLORTERM");
  f.requested = environment("ZARN_COLORS");
  f.tmux = !environment("TMUX").empty();
  f.screen = !environment("STY").empty();
  f.terminfo_rgb = hasCapability("RGB") || hasCapability("Tc");
  return f;
}

}  // namespace zarn::terminal
