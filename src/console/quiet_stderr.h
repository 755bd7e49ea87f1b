// Keeping what libraries print on standard error off the game's screen: the
// terminal is the screen, so such output is pointed at /dev/null while the
// game owns it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zarn {

// Points standard error at /dev/null and returns a descriptor of where it
// pointed before (for restoreStderr), or -1 when nothing was changed.
inline int silenceStderr() {
  std::fflush(stderr);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return -1;
  int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved >= 0) ::dup2(null, STDERR_FILENO);
  ::close(null);
  return saved;
}

// Undoes silenceStderr; -1 does nothing.
inline void restoreStderr(int saved) {
  if (saved < 0) return;
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
}

}  // namespace zarn
