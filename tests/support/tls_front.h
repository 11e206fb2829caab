// An HTTPS front for a test server on 127.0.0.1, as hosted catalogues have:
// Debian's stunnel4 on a free port, passing TLS on to the server's plain
// port, with certificates that the test makes with openssl: an authority of
// its own (ca.pem, for --ca-file) and a certificate that it signed for the
// given names (IP:127.0.0.1 and DNS:localhost by default), or one signed by
// nobody. Stopped by its process id with the object, and should the test
// process die.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace shelfkey::testing {

class TlsFront : public TestServer {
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
    pid_ = StartServer(
        dir_.path(), dir_.File("log"),
        [&](int port) {
          dir_.Write("stunnel.conf", "foreground = yes\npid =\nsyslog = no\n[sru]\naccept = 127.0.0.1:" +
                                         std::to_string(port) + "\nconnect = 127.0.0.1:" + std::to_string(target) +
                                         "\ncert = " + dir_.File("server.pem") + "\nkey = " +
                                         dir_.File("server.key") + "\n");
          return std::vector<std::string>{stunnel, dir_.File("stunnel.conf")};
        },
        port_);
    if (pid_ <= 0) why_ = "stunnel did not start on 127.0.0.1 (see " + dir_.File("log") + ")";
  }

  std::string Authority() const { return dir_.File("ca.pem"); }
  std::string Sru() const { return "srus://127.0.0.1:" + std::to_string(port_) + "/Default"; }
};

}  // namespace shelfkey::testing
