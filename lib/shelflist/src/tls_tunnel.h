// SRU over HTTPS for YAZ, which speaks plain HTTP to its proxy: YAZ is
// given a proxy of ours on 127.0.0.1, and each request that it sends there
// goes on to the catalogue over TLS, the request line in the form that a
// server expects. The catalogue's certificate is verified for its host name
// (against the system's certificate authorities, and those of a file given)
// before a byte of a request is sent; a connection that does not verify is
// refused, never used.
//
// The tunnel runs in the catalogue's own poll loop, beside YAZ's socket:
// Want adds what it waits for, Service moves what is ready. Each step has
// the question's deadline.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "socket_io.h"

namespace shelfkey::shelflist {

class TlsTunnel {
 public:
  using Clock = std::chrono::steady_clock;

  // Ok where this build has the tunnel; else kUnsupported with why it has
  // none, said before anything is sent to the catalogue.
  static shelfkey::Status Available();

  // Listens on 127.0.0.1, and makes the first TLS connection to host:port
  // at once, so that a certificate that does not verify is said before YAZ
  // is asked anything. caFile: certificates to trust besides the system's
  // (PEM), or empty. noAnswer: what a question that ran out of time says.
  static shelfkey::Status Open(const std::string& host, const std::string& port, const std::string& caFile,
                               const std::string& noAnswer, Clock::time_point deadline,
                               std::unique_ptr<TlsTunnel>& out);
  ~TlsTunnel();
  TlsTunnel(const TlsTunnel&) = delete;
  TlsTunnel& operator=(const TlsTunnel&) = delete;

  // YAZ's proxy: "127.0.0.1:PORT".
  std::string Proxy() const;

  // What the tunnel waits for, added to fds; whether it holds data that is
  // ready without waiting (poll at once).
  bool Want(std::vector<pollfd>& fds) const;
  // Moves what is ready (fds as poll left them); a failure ends the tunnel's
  // connections, and the status says why (YAZ sees its connection closed).
  shelfkey::Status Service(const std::vector<pollfd>& fds, Clock::time_point deadline);

  struct Session;  // one TLS connection to the catalogue

 private:
  TlsTunnel() = default;
  shelfkey::Status Connect(Clock::time_point deadline, std::unique_ptr<Session>& out) const;
  void CloseClient();
  void Rewrite(const char* bytes, std::size_t size);

  std::string host_, port_, caFile_, noAnswer_;
  int listen_ = -1, listenPort_ = 0;
  int client_ = -1;  // YAZ's connection to the proxy
  std::unique_ptr<Session> server_, ready_;
  std::string toServer_, fromServer_;
  // The request being read from YAZ: its first line, or its headers (the
  // last bytes seen, for the empty line that ends them).
  bool inLine_ = true;
  std::string line_, tail_;
};

}  // namespace shelfkey::shelflist
