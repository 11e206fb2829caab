// Runs a piece of a test in a child process without root's rights, so that
// file permissions hold back the code under test even when the tests run as
// root (as they do in CI).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace shelfkey::testing {

// body runs as the user "nobody" (65534) when the tests run as root, else as
// the user running them. True when body returned true.
inline bool AsUnprivilegedUser(const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace shelfkey::testing
