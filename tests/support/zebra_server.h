// A real Zebra server on 127.0.0.1, for tests of catalogues: our own MARC
// records indexed for scan by LC call number (Bib-1 use 16, CQL
// bath.lcCallNumber) and Dewey class (13, bath.deweyClassification), served
// over Z39.50 and SRU on a free port, and stopped by its process id when the
// object goes (and, should the test process die, when it dies).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

class ZebraServer {
 public:
  // records: ISO 2709 records, UTF-8 (leader/09 'a').
  explicit ZebraServer(const std::string& records) {
    const std::string zebraidx = FindProgram("zebraidx"), zebrasrv = FindProgram("zebrasrv");
    if (zebraidx.empty() || zebrasrv.empty()) {
      why_ = "Zebra (zebraidx, zebrasrv from Debian's idzebra-2.0) is not installed";
      return;
    }
    dir_.Write("shelf.abs",
               "name shelf\n"
               "attset bib1.att\n"
               "encoding utf-8\n"
               "esetname F @\n"
               "esetname B @\n"
               "marc usmarc.mar\n"
               "xpath disable\n"
               "all any\n"
               "melm 050 LC-call-number:w,LC-call-number:p\n"
               "melm 090 LC-call-number:w,LC-call-number:p\n"
               "melm 082 Dewey-classification:w,Dewey-classification:p\n"
               "melm 092 Dewey-classification:w,Dewey-classification:p\n"
               "melm 100 author,author:p\n"
               "melm 245 title,title:p\n");
    std::filesystem::create_directory(dir_.path() / "reg");
    std::filesystem::create_directory(dir_.path() / "records");
    dir_.Write("zebra.cfg", "profilePath: " + dir_.path().string() +
                                ":/usr/share/idzebra-2.0/tab\n"
                                "attset: bib1.att\n"
                                "recordType: grs.marcxml.shelf\n"
                                "register: " + dir_.File("reg") + ":100M\n"
                                "lockDir: " + dir_.File("reg") + "\n"
                                "keyTmpDir: " + dir_.File("reg") + "\n");
    dir_.Write("cql2pqf.txt",
               "set.bath = info:srw/cql-context-set/15/bath-v2.0\n"
               "index.bath.lcCallNumber = 1=16\n"
               "index.bath.deweyClassification = 1=13\n"
               "relation.eq = 2=3\n"
               "relation.scr = 2=3\n"
               "structure.* = 4=1\n"
               "position.any = 3=3 6=3\n"
               "truncation.none = 5=100\n"
               "always = 6=3\n");
    dir_.Write("yazgfs.xml", "<yazgfs><server><cql2rpn>" + dir_.File("cql2pqf.txt") +
                                 "</cql2rpn></server></yazgfs>\n");
    dir_.Write("records/shelf.mrc", records);
    if (Wait(Start({zebraidx, "-c", dir_.File("zebra.cfg"), "-t", "grs.marcxml.shelf", "update",
                    dir_.File("records")})) != 0) {
      why_ = "zebraidx could not index the records (see " + dir_.File("log") + ")";
      return;
    }
    // A port taken between FreePort and the server's start is tried again.
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
      port_ = FreePort();
      pid_t pid = Start({zebrasrv, "-f", dir_.File("yazgfs.xml"), "-c", dir_.File("zebra.cfg"),
                               "tcp:127.0.0.1:" + std::to_string(port_)});
      for (int i = 0; i < 200 && pid > 0; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {  // it stopped: the port was taken
          pid = 0;
          break;
        }
        if (Answers(port_)) {
          pid_ = pid;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (pid_ <= 0 && pid > 0) Stop(pid);
    }
    if (pid_ <= 0) why_ = "zebrasrv did not start on 127.0.0.1";
  }
  ~ZebraServer() {
    if (pid_ > 0) Stop(pid_);
  }
  ZebraServer(const ZebraServer&) = delete;
  ZebraServer& operator=(const ZebraServer&) = delete;

  // Empty once the server answers; else why it does not.
  const std::string& why() const { return why_; }
  int port() const { return port_; }
  std::string Z3950() const { return "z3950://127.0.0.1:" + std::to_string(port_) + "/Default"; }
  std::string Sru() const { return "sru://127.0.0.1:" + std::to_string(port_) + "/Default"; }

 private:
  // Runs a program in the server's folder with its output in the log file;
  // it is stopped should this process die first.
  pid_t Start(const std::vector<std::string>& args) {
    const std::string log = dir_.File("log");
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
      if (::chdir(dir_.path().c_str()) != 0) ::_exit(127);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static void Stop(pid_t pid) {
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

  TempDir dir_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string why_;
};

}  // namespace shelfkey::testing
