// Programs that tests start on their own (servers, tools): found, run in a
// folder with their output in a log file, waited for, and stopped by their
// process id; each is stopped should the test process die first. Servers
// listen on 127.0.0.1 only.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace shelfkey::testing {

// A port on 127.0.0.1 that nothing listens on just now.
inline int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  int port = 0;
  if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
    port = ntohs(a.sin_port);
  }
  if (s >= 0) ::close(s);
  return port;
}

// Whether something accepts connections on 127.0.0.1:port.
inline bool Answers(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return connected;
}

// The program's full path on PATH or in /usr/bin and /usr/sbin, or "".
inline std::string FindProgram(const std::string& name) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  path += ":/usr/bin:/usr/sbin";
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t colon = std::min(path.find(':', at), path.size());
    const std::filesystem::path candidate = std::filesystem::path(path.substr(at, colon - at)) / name;
    if (colon > at && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = colon + 1;
  }
  return "";
}


// Runs args[0] (a full path) in folder, its output appended to log.
inline pid_t StartProgram(const std::filesystem::path& folder, const std::string& log,
                          const std::vector<std::string>& args) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Its exit status once it ends; -1 when it did not exit by itself.
inline int WaitForProgram(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// SIGTERM, and SIGKILL after two seconds.
inline void StopProgram(pid_t pid) {
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// A server started on a free port of 127.0.0.1 (args of the port it is to
// take) and waited for until it answers there; a port taken between the
// choice and the start is tried again. The server's pid, with port set; 0
// when it did not start.
inline pid_t StartServer(const std::filesystem::path& folder, const std::string& log,
                         const std::function<std::vector<std::string>(int port)>& args, int& port) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    port = FreePort();
    pid_t pid = StartProgram(folder, log, args(port));
    for (int i = 0; i < 200 && pid > 0; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {  // it stopped: the port was taken
        pid = 0;
        break;
      }
      if (Answers(port)) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid > 0) StopProgram(pid);
  }
  return 0;
}

// What the tests' servers share: a folder of their own, the server's
// process (stopped with the object, also when a test fails), its port, and
// why it did not start.
class TestServer {
 public:
  ~TestServer() {
    if (pid_ > 0) StopProgram(pid_);
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Empty once the server answers; else why it does not.
  const std::string& why() const { return why_; }
  int port() const { return port_; }

 protected:
  TestServer() = default;
  // A program run in the server's folder, its output in the folder's log.
  pid_t Start(const std::vector<std::string>& args) { return StartProgram(dir_.path(), dir_.File("log"), args); }
  static int Wait(pid_t pid) { return WaitForProgram(pid); }

  TempDir dir_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string why_;
};

}  // namespace shelfkey::testing
