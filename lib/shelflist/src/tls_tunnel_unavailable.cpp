// Builds without the HTTPS tunnel (the Windows build): YAZ cannot check a
// catalogue's certificate and Windows' own TLS is not one that YAZ can use,
// so an srus:// catalogue is refused before anything is sent, and that is
// said plainly; nothing goes over a connection that is not verified.
#include "tls_tunnel.h"

namespace shelfkey::shelflist {

struct TlsTunnel::Session {};

shelfkey::Status TlsTunnel::Available() {
  return shelfkey::Status::Unsupported(
      "this build cannot check an HTTPS catalogue's certificate, so it does not use srus:// (it sends nothing "
      "over a connection that is not verified): use sru:// where the catalogue answers plain HTTP");
}

shelfkey::Status TlsTunnel::Open(const std::string&, const std::string&, const std::string&, const std::string&,
                                 Clock::time_point, std::unique_ptr<TlsTunnel>&) {
  return shelfkey::Status::Unavailable(Available().message());  // Available is asked first
}

TlsTunnel::~TlsTunnel() = default;
std::string TlsTunnel::Proxy() const { return {}; }
bool TlsTunnel::Want(std::vector<pollfd>&) const { return false; }
shelfkey::Status TlsTunnel::Service(const std::vector<pollfd>&, Clock::time_point) { return {}; }

}  // namespace shelfkey::shelflist
