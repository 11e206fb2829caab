// Sockets as the catalogue code uses them, on POSIX and on Windows
// (Winsock): one poll loop, one connection test and the same messages on
// both.
#pragma once

#ifdef _WIN32
#ifndef _WIN32_WINNT
// Set before winsock2.h is included so that WSAPoll and pollfd are declared for Poll below; a
// value defined by the includer is kept.
#define _WIN32_WINNT 0x0601  // WSAPoll
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <cstddef>
#include <string>

namespace shelfkey::shelflist::net {

#ifdef _WIN32
using Socket = SOCKET;
inline const Socket kNoSocket = INVALID_SOCKET;
// Winsock reports an unfinished non-blocking connect as WSAEWOULDBLOCK where POSIX gives
// EINPROGRESS, so one comparison with kInProgress serves both.
inline constexpr int kInProgress = WSAEWOULDBLOCK;
inline constexpr int kTimedOut = WSAETIMEDOUT;
inline constexpr int kRefused = WSAECONNREFUSED;

// Winsock is started once, before the first socket.
inline bool Start() {
  // A function-local static, set up once even across threads. A failed start is remembered, so
  // later calls return false without trying again.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
inline int LastError() { return WSAGetLastError(); }
// A Winsock error is never taken as an interruption to retry.
inline bool Interrupted(int) { return false; }
inline int Poll(pollfd* fds, std::size_t count, int milliseconds) {
  return WSAPoll(fds, static_cast<ULONG>(count), milliseconds);
}
inline void Close(Socket s) { closesocket(s); }
// A socket that never blocks.
inline Socket OpenNonBlocking(int family, int type, int protocol) {
  Socket s = socket(family, type, protocol);
  u_long on = 1;
  // When non-blocking mode cannot be set, the socket is closed, so the caller sees only
  // INVALID_SOCKET.
  if (s != INVALID_SOCKET && ioctlsocket(s, static_cast<long>(FIONBIO), &on) != 0) {
    closesocket(s);
    s = INVALID_SOCKET;
  }
  return s;
}
inline std::string ErrorText(int error) {
  char text[256] = "";
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  // FormatMessageA returns 0 on failure, leaving out empty and bringing in the "error N" fallback.
  // Trailing line ends, spaces and periods are cut so the text fits inside a longer message.
  std::string out(text, n);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  return out.empty() ? "error " + std::to_string(error) : out;
}
// Address lookups on Winsock report ordinary WSA codes, so the same text serves.
inline std::string AddressErrorText(int error) { return ErrorText(error); }
#else
using Socket = int;
inline constexpr Socket kNoSocket = -1;
inline constexpr int kInProgress = EINPROGRESS;
inline constexpr int kTimedOut = ETIMEDOUT;
inline constexpr int kRefused = ECONNREFUSED;

inline bool Start() { return true; }
inline int LastError() { return errno; }
inline bool Interrupted(int error) { return error == EINTR; }
inline int Poll(pollfd* fds, std::size_t count, int milliseconds) {
  return ::poll(fds, static_cast<nfds_t>(count), milliseconds);
}
inline void Close(Socket s) { ::close(s); }
inline Socket OpenNonBlocking(int family, int type, int protocol) {
  // Both flags are set at creation, with no second call; SOCK_CLOEXEC keeps the socket out of
  // programs started by exec.
  return ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
}
inline std::string ErrorText(int error) { return std::strerror(error); }
// getaddrinfo returns EAI_ codes, not errno values, so strerror would not describe them.
inline std::string AddressErrorText(int error) { return ::gai_strerror(error); }
#endif

}  // namespace shelfkey::shelflist::net
