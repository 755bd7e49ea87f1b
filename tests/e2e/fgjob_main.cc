// fgjob: runs a program as a job-control shell runs a foreground job, for
// the end-to-end tests: in a process group of its own that owns the
// terminal, with this process (in the same session) as its parent. So
// Ctrl-C and Ctrl-Z reach the program alone, and a stop really stops it (a
// process group without a parent in its session outside it would have its
// stop signals discarded). Unlike a shell it does not repair the terminal
// after the job stops or ends: what the tests read is the program's doing.
//
// Usage: fgjob PID_FILE PROGRAM [ARG...]
// Writes the program's pid into PID_FILE and exits with its status (128 +
// signal when it was killed); PID_FILE.how then says "exit N" or "signal N".
// SIGCONT to the program's group is `fg`. The program starts with every
// signal at its default action, as from a login shell, whatever tmux or the
// test runner ignored.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fgjob PID_FILE PROGRAM [ARG...]\n");
    return 2;
  }
  int sync[2];
  if (pipe(sync) != 0) return 2;
  pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    close(sync[1]);
    setpgid(0, 0);
    char go = 0;
    if (read(sync[0], &go, 1) != 1) _exit(2);  // until the terminal is ours
    close(sync[0]);
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  close(sync[0]);
  // Taking the terminal back later must not stop this process.
  signal(SIGTTOU, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  setpgid(child, child);
  tcsetpgrp(STDIN_FILENO, child);
  if (FILE* f = std::fopen(argv[1], "w")) {
    std::fprintf(f, "%d\n", static_cast<int>(child));
    std::fclose(f);
  }
  char go = 1;
  if (write(sync[1], &go, 1) != 1) return 2;
  close(sync[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 2;
  }
  tcsetpgrp(STDIN_FILENO, getpgrp());
  std::string how = std::string(argv[1]) + ".how";
  if (FILE* f = std::fopen(how.c_str(), "w")) {
    if (WIFEXITED(status)) std::fprintf(f, "exit %d\n", WEXITSTATUS(status));
    if (WIFSIGNALED(status)) std::fprintf(f, "signal %d\n", WTERMSIG(status));
    std::fclose(f);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 2;
}
