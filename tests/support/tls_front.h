// An HTTPS front for a test server on 127.0.0.1, as hosted catalogues have:
// Debian's stunnel4 on a free port, passing TLS on to the server's plain
// port, with certificates that the test makes with openssl: an authority of
// its own (ca.pem, for --ca-file) and a certificate that it signed for the
// given names (IP:127.0.0.1 and DNS:localhost by default), or one signed by
// nobody. Stopped by its process id with the object, and should the test
// process die.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "zebra_server.h"

namespace shelfkey::testing {

class TlsFront {
 public:
  enum class Certificate { kSigned, kSelfSigned };

  // target: the plain port on 127.0.0.1 that the front passes on to.
  TlsFront(int target, Certificate certificate = Certificate::kSigned,
           const std::string& names = "IP:127.0.0.1,DNS:localhost") {
    const std::string openssl = FindProgram("openssl");
    const std::string stunnel = !FindProgram("stunnel4").empty() ? FindProgram("stunnel4") : FindProgram("stunnel");
    if (openssl.empty() || stunnel.empty()) {
      why_ = "stunnel4 and openssl (Debian's stunnel4, openssl) are not installed";
      return;
    }
    dir_.Write("names.cnf", "subjectAltName=" + names + "\n");
    const bool made =
        Wait(Start({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                    "-days", "2", "-subj", "/CN=Shelfkey test authority"})) == 0 &&
        (certificate == Certificate::kSelfSigned
             ? Wait(Start({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                           "server.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                           "subjectAltName=" + names})) == 0
             : Wait(Start({openssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                           "server.csr", "-subj", "/CN=shelfkey test server"})) == 0 &&
                   Wait(Start({openssl, "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                               "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "names.cnf"})) == 0);
    if (!made) {
      why_ = "openssl could not make the test's certificates (see " + dir_.File("log") + ")";
      return;
    }
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
      port_ = FreePort();
      dir_.Write("stunnel.conf", "foreground = yes\npid =\nsyslog = no\n[sru]\naccept = 127.0.0.1:" +
                                     std::to_string(port_) + "\nconnect = 127.0.0.1:" + std::to_string(target) +
                                     "\ncert = " + dir_.File("server.pem") + "\nkey = " + dir_.File("server.key") +
                                     "\n");
      pid_t pid = Start({stunnel, dir_.File("stunnel.conf")});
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
    if (pid_ <= 0) why_ = "stunnel did not start on 127.0.0.1 (see " + dir_.File("log") + ")";
  }
  ~TlsFront() {
    if (pid_ > 0) Stop(pid_);
  }
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  const std::string& why() const { return why_; }
  int port() const { return port_; }
  std::string Authority() const { return dir_.File("ca.pem"); }
  std::string Sru() const { return "srus://127.0.0.1:" + std::to_string(port_) + "/Default"; }

 private:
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
