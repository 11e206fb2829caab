/*
 * Opens a shelf list from a catalogue address, an SQLite store or a text source. IsCatalogue picks
 * out catalogue addresses by their scheme, and ParseCatalogueAddress checks one and splits it into
 * host, port and path before OpenCatalogue is called. Any other name is first probed for SQLite's
 * header, and if it matches it is opened as a read-only Store. Everything else, including "-", is
 * read by ReadShelfList into a MemoryShelfList.
 */
#include "shelflist/open_shelf_list.h"

#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "catalogue.h"
#include "shelflist/store.h"

namespace shelfkey::shelflist {

bool IsCatalogue(const std::string& source) {
  return source.rfind("z3950://", 0) == 0 || source.rfind("sru://", 0) == 0 || source.rfind("srus://", 0) == 0;
}

shelfkey::Status ParseCatalogueAddress(const std::string& address, CatalogueAddress& out) {
  out = CatalogueAddress();
  out.tls = address.rfind("srus://", 0) == 0;
  out.sru = out.tls || address.rfind("sru://", 0) == 0;
  const std::string form = out.tls   ? "srus://HOST:PORT/PATH"
                           : out.sru ? "sru://HOST:PORT/PATH"
                                     : "z3950://HOST:PORT/DATABASE";
  auto bad = [&](const std::string& why) {
    return shelfkey::Status::InvalidArgument("'" + address + "' is no catalogue address (" + why + "): give " + form);
  };
  const std::string rest = address.substr(out.tls ? 7 : out.sru ? 6 : 8);
  if (rest.find_first_of(" \t\r\n") != std::string::npos) return bad("it holds a space; write %20 for one");
  const std::size_t slash = rest.find('/');
  const std::string hostPort = rest.substr(0, slash);
  // With no slash, substr(0, npos) takes all of rest as host and port and the path stays empty,
  // which is reported below.
  out.path = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
  const std::size_t colon = hostPort.rfind(':');
  if (colon == std::string::npos) return bad("no port after the host");
  out.host = hostPort.substr(0, colon);
  out.port = hostPort.substr(colon + 1);
  if (out.host.empty()) return bad("no host before the port");
  // At most five digits keeps std::stoi within int range, so "70000" reaches the range test and
  // "0" fails it, while "-1" or "" fail here.
  const bool digits = !out.port.empty() && out.port.size() <= 5 &&
                      out.port.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(out.port) < 1 || std::stoi(out.port) > 65535) {
    return bad("'" + out.port + "' is no port: 1 to 65535");
  }
  if (out.path.empty()) return bad(out.sru ? "no path after the port" : "no database after the port");
  return shelfkey::Status::Ok();
}

shelfkey::Status OpenShelfList(const std::string& source, std::FILE* stream, const SourceOptions& options,
                               const CatalogueOptions& catalogue, std::unique_ptr<ShelfList>& out) {
  if (IsCatalogue(source)) {
    CatalogueAddress address;
    // Only the status is used, so a bad address is reported in this file's words before any
    // connection is tried.
    if (shelfkey::Status s = ParseCatalogueAddress(source, address); !s.ok()) return s;
    return OpenCatalogue(source, options, catalogue, out);
  }
  if (source != "-") {
    // A store begins with SQLite's own header.
    // Opened as the file readers open theirs, so that a name in any script
    // is found on every platform; a file that cannot be opened is reported
    // by the reader below.
    shelfkey::files::InputFile f;
    // A name that cannot be opened, or "-", skips the probe.
    if (f.Open(source, nullptr).ok()) {
      char head[16] = {};
      // A file shorter than 16 bytes leaves got short and falls through to the text reader.
      const std::size_t got = std::fread(head, 1, sizeof head, f.get());
      // The probe's handle is replaced by an empty InputFile before the store or the reader opens
      // the same name again.
      f = shelfkey::files::InputFile();
      // The 16 compared bytes include the terminating NUL of the 15-character literal.
      if (got == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0) {
        std::unique_ptr<Store> store;
        if (shelfkey::Status opened = Store::Open(source, Store::Mode::kRead, store); !opened.ok()) return opened;
        // A run of fits reads it as one.
        if (shelfkey::Status held = store->HoldReading(); !held.ok()) return held;
        out = std::move(store);
        return shelfkey::Status::Ok();
      }
    }
  }
  auto memory = std::make_unique<MemoryShelfList>();
  // On failure out is left as it was.
  if (shelfkey::Status read = ReadShelfList(source, stream, options, *memory); !read.ok()) return read;
  out = std::move(memory);
  return shelfkey::Status::Ok();
}

}  // namespace shelfkey::shelflist
