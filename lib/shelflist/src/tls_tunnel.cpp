/*
 * Runs a loopback HTTP proxy that YAZ is pointed at, and carries each of its requests to an HTTPS
 * catalogue over a GnuTLS session. GnuTLS is loaded once, on first use, into a table of function
 * pointers that every other part calls through. Open binds the listener and sets up a first TLS
 * session ahead of time, so connection and certificate errors show up at once. After that, the
 * caller polls the descriptors that Want lists and hands the results to Service. Service accepts
 * YAZ, rewrites its proxy-style request lines through Rewrite, and relays bytes both ways through
 * the toServer_ and fromServer_ buffers.
 */
#include "tls_tunnel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gnutls/gnutls.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/dynlib.h"

namespace shelfkey::shelflist {
namespace {

// GnuTLS, which YAZ itself is built with, loaded at the first HTTPS
// catalogue as YAZ is: most runs never need it.
struct Tls {
// One list of the GnuTLS functions used, expanded twice: once to declare the members and once to
// look them up. A function added here gets both.
#define SHELFKEY_TLS_FUNCTIONS(X)                                                                            \
  X(gnutls_certificate_allocate_credentials) X(gnutls_certificate_free_credentials)                         \
  X(gnutls_certificate_set_x509_system_trust) X(gnutls_certificate_set_x509_trust_file) X(gnutls_init)       \
  X(gnutls_deinit) X(gnutls_set_default_priority) X(gnutls_credentials_set) X(gnutls_server_name_set)       \
  X(gnutls_session_set_verify_cert) X(gnutls_transport_set_int2) X(gnutls_handshake_set_timeout)            \
  X(gnutls_handshake) X(gnutls_record_set_timeout) X(gnutls_record_send) X(gnutls_record_recv)              \
  X(gnutls_record_check_pending) X(gnutls_strerror) X(gnutls_session_get_verify_cert_status)                \
  X(gnutls_certificate_verification_status_print)
// Each member has the exact pointer type of the function declared in gnutls.h, so every call
// through it is type-checked.
#define SHELFKEY_TLS_MEMBER(name) decltype(&::name) name = nullptr;
  SHELFKEY_TLS_FUNCTIONS(SHELFKEY_TLS_MEMBER)
#undef SHELFKEY_TLS_MEMBER
  gnutls_free_function* free = nullptr;  // gnutls_free is a variable that holds the function
  // Empty when every function was found; otherwise the reason that Open reports.
  std::string failure;
};

const Tls& LoadTls() {
  // A function-local static is built once, even if several threads reach it first, and later calls
  // return the same table.
  static const Tls tls = [] {
    Tls t;
    shelfkey::dynlib::Handle library = nullptr;
    if (shelfkey::Status loaded =
            shelfkey::dynlib::Open(SHELFKEY_GNUTLS_LIBRARY, library, shelfkey::dynlib::Binding::kLazy);
        !loaded.ok()) {
      t.failure = "cannot load GnuTLS, which HTTPS catalogues need: " + loaded.message();
      return t;
    }
    bool complete = true;
#define SHELFKEY_TLS_LOAD(name)                                             \
    t.name = shelfkey::dynlib::SymbolAs<decltype(&::name)>(library, #name); \
    complete = complete && t.name != nullptr;
    SHELFKEY_TLS_FUNCTIONS(SHELFKEY_TLS_LOAD)
#undef SHELFKEY_TLS_LOAD
    t.free = static_cast<gnutls_free_function*>(shelfkey::dynlib::Symbol(library, "gnutls_free"));
    // A partly found library is dropped as a whole: resetting to Tls{} nulls every pointer, so
    // only failure tells the outcome.
    if (!complete || t.free == nullptr) {
      t = Tls{};
      t.failure = "cannot load GnuTLS, which HTTPS catalogues need: " SHELFKEY_GNUTLS_LIBRARY
                  " lacks a function it needs";
    }
    return t;
  }();
  return tls;
}

int MillisecondsLeft(TlsTunnel::Clock::time_point deadline) {
  // Rounds up, so 1.2 ms left gives 2 rather than 1. A passed deadline gives 0, and anything
  // beyond an hour is held at 3,600,000 ms, which fits in an int.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TlsTunnel::Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 3600 * 1000));
}

}  // namespace

// Owns one catalogue connection: the socket, its credentials and its GnuTLS session. The
// destructor releases each one that was set, so an early return in Connect leaks nothing. Copying
// is deleted because two copies would free the same handles.
struct TlsTunnel::Session {
  const Tls& tls;
  int fd = -1;
  gnutls_certificate_credentials_t credentials = nullptr;
  gnutls_session_t session = nullptr;

  explicit Session(const Tls& t) : tls(t) {}
  ~Session() {
    if (session != nullptr) tls.gnutls_deinit(session);
    if (credentials != nullptr) tls.gnutls_certificate_free_credentials(credentials);
    if (fd >= 0) ::close(fd);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

shelfkey::Status TlsTunnel::Open(const std::string& host, const std::string& port, const std::string& caFile,
                                 const std::string& noAnswer, Clock::time_point deadline,
                                 std::unique_ptr<TlsTunnel>& out) {
  const Tls& tls = LoadTls();
  if (!tls.failure.empty()) return shelfkey::Status::Unavailable(tls.failure);
  std::unique_ptr<TlsTunnel> tunnel(new TlsTunnel());
  tunnel->host_ = host;
  tunnel->port_ = port;
  tunnel->caFile_ = caFile;
  tunnel->noAnswer_ = noAnswer;
  // Port 0 is left in a, so the kernel picks a free loopback port; getsockname then reads it back
  // into a.
  tunnel->listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (tunnel->listen_ < 0 || ::bind(tunnel->listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(tunnel->listen_, 4) != 0 ||
      ::getsockname(tunnel->listen_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    return shelfkey::Status::Unavailable(std::string("cannot listen on 127.0.0.1 for the HTTPS connection: ") +
                                         std::strerror(errno));
  }
  tunnel->listenPort_ = ntohs(a.sin_port);
  // The first session is made now and parked in ready_, so an unknown host, a refusal or a bad
  // certificate fails Open rather than a later request.
  if (shelfkey::Status s = tunnel->Connect(deadline, tunnel->ready_); !s.ok()) return s;
  out = std::move(tunnel);
  return shelfkey::Status::Ok();
}

TlsTunnel::~TlsTunnel() {
  CloseClient();
  if (listen_ >= 0) ::close(listen_);
}

shelfkey::Status TlsTunnel::Available() { return shelfkey::Status::Ok(); }

std::string TlsTunnel::Proxy() const { return "127.0.0.1:" + std::to_string(listenPort_); }

// Tries the resolved addresses in order until one connects, then runs the TLS handshake.
// Everything is bounded by deadline. On success the session moves into out; on failure out is left
// untouched.
shelfkey::Status TlsTunnel::Connect(Clock::time_point deadline, std::unique_ptr<Session>& out) const {
  const Tls& tls = LoadTls();
  const std::string at = host_ + ":" + port_;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int e = ::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found); e != 0) {
    return shelfkey::Status::Unavailable("the host '" + host_ + "' is not known (" + ::gai_strerror(e) + ")");
  }
  auto session = std::make_unique<Session>(tls);
  // Reported when no address could even get a socket.
  int error = ECONNREFUSED;
  // The socket stays blocking. The send and receive timeouts set below bound both connect and
  // every read and write that GnuTLS makes.
  for (const addrinfo* a = found; a != nullptr && session->fd < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // Sends that the server does not take end with the question.
    const int ms = std::max(MillisecondsLeft(deadline), 1);
    // At least 1 ms, because a zero timeval would mean no timeout. For example, 2500 ms gives {2
    // s, 500000 µs}.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      session->fd = fd;
    } else {
      error = errno;
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (session->fd < 0) {
    // A blocking connect that runs out of its send timeout fails with EINPROGRESS or EAGAIN, so
    // these are reported with the caller's no-answer text.
    return shelfkey::Status::Unavailable(error == EAGAIN || error == EINPROGRESS || error == ETIMEDOUT
                                             ? noAnswer_
                                             : at + " cannot be reached (" + std::strerror(error) + ")");
  }

  auto failed = [&](int code, const std::string& doing) {
    return shelfkey::Status::Unavailable(doing + " with " + at + " failed: " + tls.gnutls_strerror(code));
  };
  int r = tls.gnutls_certificate_allocate_credentials(&session->credentials);
  if (r < 0) return failed(r, "TLS");
  r = tls.gnutls_certificate_set_x509_system_trust(session->credentials);
  // The call returns how many certificates it loaded, so a positive value means the system store
  // can verify the catalogue.
  const bool systemTrust = r > 0;
  // A CA file is added on top of any system trust, and it must add at least one certificate.
  if (!caFile_.empty()) {
    r = tls.gnutls_certificate_set_x509_trust_file(session->credentials, caFile_.c_str(), GNUTLS_X509_FMT_PEM);
    if (r <= 0) {
      return shelfkey::Status::InvalidArgument("'" + caFile_ + "' holds no certificate to trust (PEM)" +
                                               (r < 0 ? std::string(": ") + tls.gnutls_strerror(r) : std::string()));
    }
  } else if (!systemTrust) {
    return shelfkey::Status::Unavailable("this system has no certificate authorities to verify " + host_ +
                                         " by: give the catalogue's with --ca-file");
  }
  if ((r = tls.gnutls_init(&session->session, GNUTLS_CLIENT)) < 0) return failed(r, "TLS");
  tls.gnutls_set_default_priority(session->session);
  tls.gnutls_credentials_set(session->session, GNUTLS_CRD_CERTIFICATE, session->credentials);
  in6_addr numeric{};
  // in6_addr is big enough for either form. A literal address gets no SNI name, but it is still
  // checked against the certificate below.
  const bool address = ::inet_pton(AF_INET, host_.c_str(), &numeric) == 1 ||
                       ::inet_pton(AF_INET6, host_.c_str(), &numeric) == 1;
  if (!address) tls.gnutls_server_name_set(session->session, GNUTLS_NAME_DNS, host_.data(), host_.size());
  // The certificate must name this host (or address), or the handshake fails.
  tls.gnutls_session_set_verify_cert(session->session, host_.c_str(), 0);
  // The same descriptor serves for GnuTLS's reads and writes.
  tls.gnutls_transport_set_int2(session->session, session->fd, session->fd);
  tls.gnutls_handshake_set_timeout(session->session, static_cast<unsigned>(std::max(MillisecondsLeft(deadline), 1)));
  // When the receive timeout expires, recv reports EAGAIN and GnuTLS turns that into
  // GNUTLS_E_AGAIN, so the handshake is retried only while time remains.
  do {
    r = tls.gnutls_handshake(session->session);
  } while (r < 0 && (r == GNUTLS_E_AGAIN || r == GNUTLS_E_INTERRUPTED) && MillisecondsLeft(deadline) > 0);
  if (r == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR) {
    const unsigned status = tls.gnutls_session_get_verify_cert_status(session->session);
    gnutls_datum_t said{};
    std::string why = "its certificate does not verify";
    // The printed status is allocated by GnuTLS and is released with its own gnutls_free. Trailing
    // spaces and full stops are trimmed so the message reads on cleanly.
    if (tls.gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &said, 0) == 0 &&
        said.data != nullptr) {
      why = std::string(reinterpret_cast<const char*>(said.data), said.size);
      (*tls.free)(said.data);
      while (!why.empty() && (why.back() == ' ' || why.back() == '.')) why.pop_back();
    }
    return shelfkey::Status::Unavailable(
        "the HTTPS connection to " + at + " is refused: " + why +
        (caFile_.empty() ? " (a catalogue certified by an authority of its own: --ca-file)" : ""));
  }
  if (r == GNUTLS_E_TIMEDOUT || r == GNUTLS_E_AGAIN) return shelfkey::Status::Unavailable(noAnswer_);
  // A peer that drops or breaks the connection during the handshake most often speaks plain HTTP
  // on that port.
  if (r == GNUTLS_E_PULL_ERROR || r == GNUTLS_E_PUSH_ERROR || r == GNUTLS_E_PREMATURE_TERMINATION) {
    return shelfkey::Status::Unavailable(at + " closed the connection before TLS was set up: does it serve HTTPS?");
  }
  if (r < 0) return failed(r, "the TLS handshake");
  out = std::move(session);
  return shelfkey::Status::Ok();
}

// Ends the YAZ connection and the catalogue session paired with it, and resets the request parser
// so the next client starts at a request line.
void TlsTunnel::CloseClient() {
  if (client_ >= 0) ::close(client_);
  client_ = -1;
  server_.reset();
  toServer_.clear();
  fromServer_.clear();
  inLine_ = true;
  line_.clear();
  tail_.clear();
}

// YAZ asks its proxy for "GET http://host:port/path?query HTTP/1.1"; the
// catalogue is asked for "GET /path?query HTTP/1.1", the headers (Host
// among them) as they are. A request through a proxy of ours is a GET, with
// no body.
void TlsTunnel::Rewrite(const char* bytes, std::size_t size) {
  // A small state machine that survives chunk boundaries. While inLine_ is set, bytes gather in
  // line_ up to '\n'. After that, bytes pass straight through, and tail_ watches for the blank
  // line that ends the headers.
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (inLine_) {
      line_ += c;
      if (c != '\n') continue;
      const std::size_t space = line_.find(' ');
      const std::size_t scheme = space == std::string::npos ? space : line_.find("://", space);
      if (scheme != std::string::npos && scheme < line_.find(' ', space + 1)) {
        const std::size_t path = line_.find('/', scheme + 3);
        if (path != std::string::npos) line_.erase(space + 1, path - space - 1);
      }
      toServer_ += line_;
      line_.clear();
      inLine_ = false;
      // Seeded with the line's own '\n', so a blank line straight after the request line ("\r\n")
      // still completes "\n\r\n".
      tail_ = "\n";
      continue;
    }
    toServer_ += c;
    tail_ += c;
    // Only the last three bytes are needed to recognise "\n\r\n" or "\n\n".
    if (tail_.size() > 3) tail_.erase(0, tail_.size() - 3);
    // Since there is no body, the byte after the headers begins the next request line.
    if (tail_ == "\n\r\n" || tail_.ends_with("\n\n")) {
      inLine_ = true;
      tail_.clear();
    }
  }
}

// Adds the descriptors to poll. POLLOUT on the client is asked for only while fromServer_ holds
// bytes, which avoids spinning. A true result means GnuTLS already holds decrypted data that poll
// cannot signal, so the caller should not block.
bool TlsTunnel::Want(std::vector<pollfd>& fds) const {
  fds.push_back({listen_, POLLIN, 0});
  if (client_ >= 0) fds.push_back({client_, static_cast<short>(POLLIN | (fromServer_.empty() ? 0 : POLLOUT)), 0});
  if (server_ != nullptr) fds.push_back({server_->fd, POLLIN, 0});
  return server_ != nullptr && server_->tls.gnutls_record_check_pending(server_->session) > 0;
}

shelfkey::Status TlsTunnel::Service(const std::vector<pollfd>& fds, Clock::time_point deadline) {
  // POLLHUP and POLLERR count as ready, so the read that follows sees the end or the error.
  auto ready = [&](int fd, short events) {
    for (const pollfd& p : fds) {
      if (p.fd == fd && fd >= 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
    return false;
  };
  const std::string at = host_ + ":" + port_;
  // YAZ connects (again): a connection of its own to the catalogue.
  if (ready(listen_, POLLIN)) {
    // Only one client is served at a time: a new connection replaces the old one and its session.
    const int accepted = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted >= 0) {
      CloseClient();
      client_ = accepted;
      // The session made by Open is used by the first connection only; later connections
      // reconnect.
      if (ready_ != nullptr) {
        server_ = std::move(ready_);
      } else if (shelfkey::Status s = Connect(deadline, server_); !s.ok()) {
        CloseClient();
        return s;
      }
    }
  }
  // With no client, there is no one to read from or deliver to.
  if (client_ < 0) return shelfkey::Status::Ok();
  const Tls& tls = LoadTls();
  char buffer[16384];
  // YAZ is read only while a session exists to carry its request.
  if (server_ != nullptr && ready(client_, POLLIN)) {
    const ssize_t got = ::recv(client_, buffer, sizeof buffer, 0);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
      CloseClient();  // YAZ is done with this connection
      return shelfkey::Status::Ok();
    }
    if (got > 0) Rewrite(buffer, static_cast<std::size_t>(got));
  }
  // The send is retried until it is all sent, the deadline passes or an error occurs. This keeps
  // requests whole.
  while (server_ != nullptr && !toServer_.empty()) {
    const ssize_t sent = tls.gnutls_record_send(server_->session, toServer_.data(), toServer_.size());
    if (sent == GNUTLS_E_AGAIN || sent == GNUTLS_E_INTERRUPTED) {
      if (MillisecondsLeft(deadline) > 0) continue;
      CloseClient();
      return shelfkey::Status::Unavailable(noAnswer_);
    }
    if (sent < 0) {
      CloseClient();
      return shelfkey::Status::Unavailable("the HTTPS connection to " + at + " was lost (" +
                                           tls.gnutls_strerror(static_cast<int>(sent)) + ")");
    }
    toServer_.erase(0, static_cast<std::size_t>(sent));
  }
  if (server_ != nullptr &&
      (ready(server_->fd, POLLIN) || tls.gnutls_record_check_pending(server_->session) > 0)) {
    // A receive is attempted only when the socket is readable or GnuTLS has bytes pending, and it
    // is bounded by the time remaining.
    tls.gnutls_record_set_timeout(server_->session, static_cast<unsigned>(std::max(MillisecondsLeft(deadline), 1)));
    const ssize_t got = tls.gnutls_record_recv(server_->session, buffer, sizeof buffer);
    if (got > 0) {
      fromServer_.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || got == GNUTLS_E_PREMATURE_TERMINATION) {
      // The catalogue closed the connection: what it sent goes to YAZ first,
      // then YAZ sees its connection end too.
      server_.reset();
    } else if (got == GNUTLS_E_TIMEDOUT) {
      // The catalogue did not answer in time, so YAZ's connection is dropped along with the
      // session.
      CloseClient();
      return shelfkey::Status::Unavailable(noAnswer_);
    } else if (got != GNUTLS_E_AGAIN && got != GNUTLS_E_INTERRUPTED) {
      CloseClient();
      return shelfkey::Status::Unavailable("the HTTPS connection to " + at + " was lost (" +
                                           tls.gnutls_strerror(static_cast<int>(got)) + ")");
    }
  }
  // The client socket is non-blocking, so a partial write leaves the rest for POLLOUT.
  // MSG_NOSIGNAL turns a closed YAZ socket into an error instead of SIGPIPE.
  while (!fromServer_.empty()) {
    const ssize_t sent = ::send(client_, fromServer_.data(), fromServer_.size(), MSG_NOSIGNAL);
    // If YAZ has gone, that is its own choice, not a catalogue failure, so Ok is returned.
    if (sent < 0) {
      if (errno == EAGAIN || errno == EINTR) break;  // the rest when YAZ reads on
      CloseClient();
      return shelfkey::Status::Ok();
    }
    fromServer_.erase(0, static_cast<std::size_t>(sent));
  }
  // Once the catalogue has closed and all it sent has been delivered, YAZ's connection is closed
  // as well, so it sees the response end.
  if (server_ == nullptr && fromServer_.empty()) CloseClient();
  return shelfkey::Status::Ok();
}

}  // namespace shelfkey::shelflist
