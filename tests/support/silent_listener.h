// Listeners on 127.0.0.1, on a port of the system's choosing, that stand
// for catalogues that misbehave. Closed with the object.
//   SilentListener  takes connections and never says a word
//   OddServer       answers each connection with given bytes, at once or
//                   one byte at a time (a server that holds a client forever)
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace shelfkey::testing {

// A listening socket on 127.0.0.1; port 0 when it could not be set up.
inline int Listen(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 8) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
    port = ntohs(a.sin_port);
  }
  return fd;
}

class SilentListener {
 public:
  SilentListener() : fd_(Listen(port_)) {}
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // 0 when it could not be set up.
  int port() const { return port_; }

 private:
  int port_ = 0;
  int fd_;
};

class OddServer {
 public:
  // Each connection: what the client sends is read, then reply is sent,
  // whole or a byte every pause, and the connection closed.
  OddServer(std::string reply, std::chrono::milliseconds pause)
      : fd_(Listen(port_)), reply_(std::move(reply)), pause_(pause) {
    if (port_ != 0) thread_ = std::thread([this] { Serve(); });
  }
  ~OddServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  OddServer(const OddServer&) = delete;
  OddServer& operator=(const OddServer&) = delete;

  int port() const { return port_; }

 private:
  // Whether fd is readable within ms, or the server is to stop.
  bool Ready(int fd, int ms) const {
    pollfd p{fd, POLLIN, 0};
    for (int waited = 0; waited < ms && !stop_; waited += 50) {
      if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }
  void Serve() {
    while (!stop_) {
      if (!Ready(fd_, 1 << 30)) continue;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      char request[4096];
      if (Ready(c, 2000)) (void)::recv(c, request, sizeof request, 0);
      if (pause_.count() == 0) {
        (void)::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      } else {
        for (std::size_t i = 0; i < reply_.size() && !stop_; ++i) {
          if (::send(c, reply_.data() + i, 1, MSG_NOSIGNAL) != 1) break;
          std::this_thread::sleep_for(pause_);
        }
      }
      ::close(c);
    }
  }

  int port_ = 0;
  int fd_;
  std::string reply_;
  std::chrono::milliseconds pause_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace shelfkey::testing
