// For tests of a real disk that fails: a child process with a mount
// namespace of its own, in which a small tmpfs covers a folder. Root may
// mount one; elsewhere the test skips.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zarn::tmpfstest {

// The exit status of a child that could not set up its private mount.
inline constexpr int kNotPermitted = 200;

// Runs `body` in a child process in which a tmpfs with `options` covers
// `folder` (the child's current directory); returns the child's exit status
// (body's result, or kNotPermitted).
inline int inPrivateTmpfs(const std::string& folder, const char* options,
                          const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return kNotPermitted;
  if (pid == 0) {
    int status = kNotPermitted;
    if (unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0 && chdir(folder.c_str()) == 0) {
      try {
        status = body();
      } catch (...) {
        status = 201;
      }
    }
    _exit(status);
  }
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) return 202;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 203;
}

}  // namespace zarn::tmpfstest
