#include "catalogue.h"

#include <yaz/log.h>
#include <yaz/zoom.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "base/dynlib.h"
#include "base/files.h"
#include "marc/record_stream.h"
#include "socket_io.h"
#include "tls_tunnel.h"

namespace shelfkey::shelflist {
namespace {

// YAZ's ZOOM functions, loaded when a catalogue is first asked: most runs
// never ask one, and loading YAZ with the libraries it needs would add
// milliseconds to every start of the program.
struct Zoom {
#define SHELFKEY_ZOOM_FUNCTIONS(X)                                                                     \
  X(ZOOM_options_create) X(ZOOM_options_set) X(ZOOM_options_destroy) X(ZOOM_connection_create)         \
  X(ZOOM_connection_connect) X(ZOOM_connection_destroy) X(ZOOM_connection_error_x)                     \
  X(ZOOM_connection_option_set) X(ZOOM_connection_scan1) X(ZOOM_scanset_size) X(ZOOM_scanset_term)     \
  X(ZOOM_scanset_destroy) X(ZOOM_query_create) X(ZOOM_query_cql) X(ZOOM_query_prefix)                  \
  X(ZOOM_query_destroy) X(ZOOM_connection_search) X(ZOOM_resultset_size) X(ZOOM_resultset_records)     \
  X(ZOOM_resultset_record_immediate) X(ZOOM_resultset_destroy) X(ZOOM_record_get)                      \
  X(ZOOM_event_nonblock) X(ZOOM_connection_get_socket) X(ZOOM_connection_get_mask)                     \
  X(ZOOM_connection_fire_event_socket) X(yaz_log_init_level)
#define SHELFKEY_ZOOM_MEMBER(name) decltype(&::name) name = nullptr;
  SHELFKEY_ZOOM_FUNCTIONS(SHELFKEY_ZOOM_MEMBER)
#undef SHELFKEY_ZOOM_MEMBER
  std::string failure;  // why YAZ could not be loaded
};

const Zoom& LoadZoom() {
  static const Zoom zoom = [] {
    Zoom z;
#ifdef SHELFKEY_YAZ_LINKED
    // YAZ is part of the program (the Windows build).
#define SHELFKEY_ZOOM_LINK(name) z.name = &::name;
    SHELFKEY_ZOOM_FUNCTIONS(SHELFKEY_ZOOM_LINK)
#undef SHELFKEY_ZOOM_LINK
#else
    shelfkey::dynlib::Handle library = nullptr;
    if (shelfkey::Status loaded =
            shelfkey::dynlib::Open(SHELFKEY_YAZ_LIBRARY, library, shelfkey::dynlib::Binding::kLazy);
        !loaded.ok()) {
      z.failure = "cannot load YAZ, which reaches catalogues: " + loaded.message();
      return z;
    }
    bool complete = true;
#define SHELFKEY_ZOOM_LOAD(name)                                            \
    z.name = shelfkey::dynlib::SymbolAs<decltype(&::name)>(library, #name); \
    complete = complete && z.name != nullptr;
    SHELFKEY_ZOOM_FUNCTIONS(SHELFKEY_ZOOM_LOAD)
#undef SHELFKEY_ZOOM_LOAD
    if (!complete) {
      z = Zoom{};
      z.failure = "cannot load YAZ, which reaches catalogues: " SHELFKEY_YAZ_LIBRARY " lacks its ZOOM functions";
      return z;
    }
#endif
    if (!net::Start()) {
      z = Zoom{};
      z.failure = "cannot start the system's network sockets";
      return z;
    }
    // YAZ's own log would write to our standard error: only its fatal errors.
    z.yaz_log_init_level(YLOG_FATAL);
    return z;  // the library stays loaded until the program ends
  }();
  return zoom;
}

// What a scheme's call numbers are found under, in each protocol.
struct Index {
  const char* use;  // Bib-1
  const char* cql;
};
Index IndexOf(callnumber::Classification scheme) {
  if (scheme == callnumber::Classification::kDewey) return {"13", "bath.deweyClassification"};
  return {"16", "bath.lcCallNumber"};
}

std::string Quoted(std::string_view term) {
  std::string out = "\"";
  for (char c : term) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

using Clock = std::chrono::steady_clock;

class Catalogue final : public ShelfList {
 public:
  Catalogue(const Zoom& zoom, std::string address, CatalogueAddress parts, SourceOptions options,
            CatalogueOptions catalogue)
      : z_(zoom),
        address_(std::move(address)),
        parts_(std::move(parts)),
        sru_(parts_.sru),
        options_(std::move(options)),
        catalogue_(std::move(catalogue)) {}
  ~Catalogue() override {
    if (c_ != nullptr) z_.ZOOM_connection_destroy(c_);
  }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Connects (over Z39.50: the server's Init answer): the first question,
  // whose time limit the first class's reading shares.
  shelfkey::Status Open() {
    Begin();
    opening_ = true;
    return Connect();
  }

  shelfkey::Status Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override {
    if (shelfkey::Status s = Load(range); !s.ok()) return s;
    return loaded_.Before(key, range, out);
  }
  shelfkey::Status AtOrAfter(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override {
    if (shelfkey::Status s = Load(range); !s.ok()) return s;
    return loaded_.AtOrAfter(key, range, out);
  }
  shelfkey::Status ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) override {
    if (shelfkey::Status s = Load(range); !s.ok()) return s;
    return loaded_.ForHeading(headingKey, range, each);
  }
  bool FollowsItsSource() const override { return true; }

 private:
  // A question (connecting, and reading a class: its scans and searches)
  // has the time limit as a whole, however slowly the server answers.
  void Begin() {
    deadline_ = Clock::now() + std::chrono::seconds(catalogue_.timeoutSeconds);
    timedOut_ = false;
  }

  shelfkey::Status Connect() {
    if (c_ != nullptr) z_.ZOOM_connection_destroy(c_);
    c_ = nullptr;
    tunnel_.reset();
    if (parts_.tls) {
      if (shelfkey::Status why = TlsTunnel::Available(); !why.ok()) return Unavailable("connect to", why.message());
    }
    if (shelfkey::Status s = Reach(); !s.ok()) return s;
    if (parts_.tls) {
      if (shelfkey::Status s = TlsTunnel::Open(parts_.host, parts_.port, catalogue_.caFile,
                                               "no answer within " + Seconds() + " (--timeout)", deadline_, tunnel_);
          !s.ok()) {
        return s.code() == shelfkey::Status::Code::kUnavailable ? Unavailable("connect to", s.message()) : s;
      }
    }
    ZOOM_options o = z_.ZOOM_options_create();
    // Every request is queued and run by Run(), which keeps the time limit.
    z_.ZOOM_options_set(o, "async", "1");
    z_.ZOOM_options_set(o, "timeout", std::to_string(catalogue_.timeoutSeconds).c_str());
    z_.ZOOM_options_set(o, "preferredRecordSyntax", "usmarc");
    if (sru_) {
      z_.ZOOM_options_set(o, "sru", "get");
      z_.ZOOM_options_set(o, "sru_version", "1.2");
      // HTTPS: YAZ asks our tunnel, as its proxy, in plain HTTP.
      if (tunnel_ != nullptr) z_.ZOOM_options_set(o, "proxy", tunnel_->Proxy().c_str());
    } else {
      z_.ZOOM_options_set(o, "databaseName", parts_.path.c_str());
    }
    c_ = z_.ZOOM_connection_create(o);
    z_.ZOOM_options_destroy(o);
    const std::string hostPort = parts_.host + ":" + parts_.port;
    const std::string target = sru_ ? "http://" + hostPort + "/" + parts_.path : "tcp:" + hostPort;
    z_.ZOOM_connection_connect(c_, target.c_str(), 0);
    answered_ = false;
    // Over SRU, connecting exchanges nothing: the first scan is the first answer.
    return Run("connect to", !sru_);
  }

  // A connection of our own to the address first, closed at once: it tells
  // an unknown host, a refused connection and one that nothing answers
  // apart, which YAZ reports alike.
  shelfkey::Status Reach() const {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int e = ::getaddrinfo(parts_.host.c_str(), parts_.port.c_str(), &hints, &found); e != 0) {
      return Unavailable("connect to", "the host '" + parts_.host + "' is not known (" + net::AddressErrorText(e) + ")");
    }
    int error = net::kTimedOut;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
      const net::Socket fd = net::OpenNonBlocking(a->ai_family, a->ai_socktype, a->ai_protocol);
      if (fd == net::kNoSocket) {
        error = net::LastError();
        continue;
      }
      error = ::connect(fd, a->ai_addr, static_cast<socklen_t>(a->ai_addrlen)) == 0 ? 0 : net::LastError();
      while (error == net::kInProgress || net::Interrupted(error)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left <= 0) {
          error = net::kTimedOut;
          break;
        }
        pollfd p{fd, POLLOUT, 0};
        const int ready = net::Poll(&p, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (ready < 0 && !net::Interrupted(net::LastError())) {
          error = net::LastError();
        } else if (ready > 0) {
          socklen_t length = sizeof error;
          if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
            error = net::LastError();
          }
        }
      }
      net::Close(fd);
      if (error == 0 || Clock::now() >= deadline_) break;
    }
    ::freeaddrinfo(found);
    const std::string at = parts_.host + ":" + parts_.port;
    if (error == 0) return shelfkey::Status::Ok();
    if (error == net::kTimedOut) {
      return Unavailable("connect to", "no answer from " + at + " within " + Seconds() + " (--timeout)");
    }
    if (error == net::kRefused) {
      return Unavailable("connect to", at + " refuses the connection: nothing serves at that port");
    }
    return Unavailable("connect to", at + " cannot be reached (" + net::ErrorText(error) + ")");
  }

  // Runs the requests queued on the connection until they are answered,
  // or the question's time is up: the status says which, and why not.
  // answers: whether what ran, once done, is an answer of the server's.
  shelfkey::Status Run(const std::string& doing, bool answers = true) {
    shelfkey::Status tunnelled = shelfkey::Status::Ok();
    std::vector<pollfd> fds;
    for (;;) {
      if (z_.ZOOM_event_nonblock(1, &c_) > 0) continue;
      const int fd = z_.ZOOM_connection_get_socket(c_);
      const int mask = z_.ZOOM_connection_get_mask(c_);
      if (fd < 0 || mask == 0) break;  // nothing more to send or wait for
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) {
        timedOut_ = true;
        break;
      }
      fds.assign(1, pollfd{static_cast<net::Socket>(fd), 0, 0});
      pollfd& p = fds[0];
      if (mask & ZOOM_SELECT_READ) p.events |= POLLIN;
      if (mask & ZOOM_SELECT_WRITE) p.events |= POLLOUT;
      if (mask & ZOOM_SELECT_EXCEPT) p.events |= POLLPRI;
      const bool now = tunnel_ != nullptr && tunnel_->Want(fds);
      const int ready = net::Poll(fds.data(), fds.size(), now ? 0 : static_cast<int>(std::min<long long>(left, 60000)));
      if (ready < 0 && net::Interrupted(net::LastError())) continue;
      if (ready < 0 || (ready == 0 && !now)) continue;  // the time left is measured again
      if (tunnel_ != nullptr) {
        if (shelfkey::Status s = tunnel_->Service(fds, deadline_); !s.ok() && tunnelled.ok()) tunnelled = s;
      }
      const short revents = fds[0].revents;
      int fired = 0;
      if (revents & (POLLIN | POLLHUP)) fired |= ZOOM_SELECT_READ;
      if (revents & POLLOUT) fired |= ZOOM_SELECT_WRITE;
      if (revents & (POLLPRI | POLLERR)) fired |= ZOOM_SELECT_EXCEPT;
      if (fired != 0) z_.ZOOM_connection_fire_event_socket(c_, fired);
    }
    if (!tunnelled.ok()) {
      // What the tunnel met (a certificate, a lost connection) says more
      // than YAZ's closed connection.
      z_.ZOOM_connection_destroy(c_);
      c_ = nullptr;
      tunnel_.reset();
      return Unavailable(doing, tunnelled.message());
    }
    if (timedOut_) {
      // The connection is mid-request: the next question connects again.
      z_.ZOOM_connection_destroy(c_);
      c_ = nullptr;
      return Unavailable(doing, "no answer within " + Seconds() + " (--timeout)");
    }
    shelfkey::Status s = Failure(doing);
    if (s.ok() && answers) answered_ = true;
    return s;
  }

  std::string Seconds() const {
    return std::to_string(catalogue_.timeoutSeconds) + (catalogue_.timeoutSeconds == 1 ? " second" : " seconds");
  }
  shelfkey::Status Unavailable(const std::string& doing, const std::string& why) const {
    return shelfkey::Status::Unavailable("cannot " + doing + " the catalogue " + address_ + ": " + why);
  }

  // The connection's error, if it has one, as one message that tells a
  // refused connection, a server that is none of the protocol's and the
  // server's own diagnostic apart.
  shelfkey::Status Failure(const std::string& doing) {
    const char* message = nullptr;
    const char* info = nullptr;
    const char* set = nullptr;
    const int error = z_.ZOOM_connection_error_x(c_, &message, &info, &set);
    if (error == ZOOM_ERROR_NONE) return shelfkey::Status::Ok();
    const std::string what = message != nullptr ? message : "failed";
    const std::string detail = info != nullptr && info[0] != '\0' ? std::string(info) : std::string();
    const std::string diagset = set != nullptr ? set : "";
    const std::string at = parts_.host + ":" + parts_.port;
    const char* protocol = parts_.tls ? "an SRU server over HTTPS" : sru_ ? "an SRU server" : "a Z39.50 server";
    std::string why;
    if (diagset == "HTTP" && !sru_) {
      why = "what answers at " + at + " is a web server (HTTP " + std::to_string(error) +
            "), not a Z39.50 server: for SRU, write sru://" + at + "/PATH";
    } else if (diagset == "HTTP") {
      why = "the web server at " + at + " answers HTTP " + std::to_string(error) + " for /" + parts_.path +
            ": is that the catalogue's SRU path?";
    } else if (diagset != "ZOOM" && !diagset.empty()) {
      // The server's own diagnostic: a Bib-1 or SRU error number, its meaning.
      why = "the catalogue answers with an error: " + what + (detail.empty() ? "" : " (" + detail + ")") + " [" +
            diagset + " " + std::to_string(error) + "]";
    } else {
      switch (error) {
        case ZOOM_ERROR_CONNECT:
          why = at + " refuses the connection, or cannot be reached";
          break;
        case ZOOM_ERROR_TIMEOUT:
          why = "no answer within " + Seconds() + " (--timeout)";
          break;
        case ZOOM_ERROR_DECODE:
          why = "what answers at " + at + " is not " + protocol + " (its answer cannot be read)";
          break;
        case ZOOM_ERROR_CONNECTION_LOST:
        case ZOOM_ERROR_INIT:
          why = !answered_ ? at + " closed the connection without answering as " + std::string(protocol) +
                                 " does: is it one?"
                           : "the connection to " + at + " was lost";
          break;
        default:
          why = what + (detail.empty() ? "" : " (" + detail + ")");
      }
    }
    if (error == ZOOM_ERROR_CONNECT || error == ZOOM_ERROR_CONNECTION_LOST || error == ZOOM_ERROR_DECODE ||
        error == ZOOM_ERROR_INIT) {
      // Not recoverable on this connection: the next question connects again.
      z_.ZOOM_connection_destroy(c_);
      c_ = nullptr;
    }
    return Unavailable(doing, why);
  }

  // Every call number of the class: the index's terms from its place on,
  // scanned until the class ends, then their records. A class whose reading
  // fails is read again at the next question.
  shelfkey::Status Load(const KeyRange& range) {
    if (loadedClasses_.count(range.low) != 0) return shelfkey::Status::Ok();
    if (!opening_) Begin();
    opening_ = false;
    if (c_ == nullptr) {
      if (shelfkey::Status s = Connect(); !s.ok()) return s;
    }
    const callnumber::Classification scheme = options_.scheme.value_or(callnumber::Classification::kLc);
    const Index index = IndexOf(scheme);
    const std::string& use = catalogue_.index.empty() ? (sru_ ? index.cql : index.use) : catalogue_.index;
    // An index term, as a query of the protocol's language.
    auto term = [&](std::string_view t) {
      return sru_ ? use + "=" + Quoted(t) : "@attr 1=" + use + " @attr 6=3 " + Quoted(t);
    };

    // The index's terms from the class on, a scan at a time, and their
    // records, until the class ends: a scan whose records file past it, or
    // that gives fewer terms than asked. (The terms themselves are the
    // server's normal form, QA76.9 as "qa76 9": only the records tell.)
    marc::TextDecoder decoder;
    std::FILE* scratch = shelfkey::files::ScratchFile();
    if (scratch == nullptr) return shelfkey::Status::IoError("cannot make a temporary file for the records");
    std::set<std::string> scanned;
    std::string from = range.classPart;
    shelfkey::Status read = shelfkey::Status::Ok();
    for (;;) {
      z_.ZOOM_connection_option_set(c_, "number", std::to_string(catalogue_.terms).c_str());
      z_.ZOOM_connection_option_set(c_, "position", "1");
      ZOOM_query start = z_.ZOOM_query_create();
      if (sru_) {
        z_.ZOOM_query_cql(start, term(from).c_str());
      } else {
        z_.ZOOM_query_prefix(start, term(from).c_str());
      }
      ZOOM_scanset scan = z_.ZOOM_connection_scan1(c_, start);
      z_.ZOOM_query_destroy(start);
      if (shelfkey::Status s = Run("scan"); !s.ok()) {
        z_.ZOOM_scanset_destroy(scan);
        read = s;
        break;
      }
      const std::size_t got = z_.ZOOM_scanset_size(scan);
      std::vector<std::string> terms;
      for (std::size_t i = 0; i < got; ++i) {
        std::size_t occurrences = 0, length = 0;
        const char* t = z_.ZOOM_scanset_term(scan, i, &occurrences, &length);
        if (t == nullptr || length == 0) continue;
        std::string text(t, length);
        if (scanned.insert(text).second) terms.push_back(std::move(text));  // not where the scan began again
      }
      z_.ZOOM_scanset_destroy(scan);
      if (terms.empty()) break;
      bool past = false;
      read = Fetch(terms, term, range, scratch, decoder, past);
      if (!read.ok() || past || got < static_cast<std::size_t>(catalogue_.terms)) break;
      if (scanned.size() >= kMaxTerms) {
        read = shelfkey::Status::Unavailable("the class " + range.classPart + " holds more than " +
                                             std::to_string(kMaxTerms) + " call numbers in the catalogue " + address_ +
                                             ": give a narrower class");
        break;
      }
      from = terms.back();
    }
    std::fclose(scratch);
    if (read.ok()) loadedClasses_.insert(range.low);
    return read;
  }

  // The records of some index terms, in one search; past is set when one of
  // them files past the class.
  template <class Term>
  shelfkey::Status Fetch(const std::vector<std::string>& terms, const Term& term, const KeyRange& range,
                         std::FILE* scratch, marc::TextDecoder& decoder, bool& past) {
    std::string query;
    if (sru_) {
      for (std::size_t i = 0; i < terms.size(); ++i) query += (i == 0 ? "" : " or ") + term(terms[i]);
    } else {
      for (std::size_t i = 1; i < terms.size(); ++i) query += "@or ";
      for (const std::string& t : terms) query += term(t) + " ";
    }
    ZOOM_query search = z_.ZOOM_query_create();
    if (sru_) {
      z_.ZOOM_query_cql(search, query.c_str());
    } else {
      z_.ZOOM_query_prefix(search, query.c_str());
    }
    // The records come with the answer, in chunks, not one request each.
    z_.ZOOM_connection_option_set(c_, "count", std::to_string(kMaxRecords).c_str());
    ZOOM_resultset records = z_.ZOOM_connection_search(c_, search);
    z_.ZOOM_query_destroy(search);
    shelfkey::Status read = Run("search");
    const std::size_t count = read.ok() ? std::min<std::size_t>(z_.ZOOM_resultset_size(records), kMaxRecords) : 0;
    for (std::size_t i = 0; i < count && read.ok(); ++i) {
      ZOOM_record record = z_.ZOOM_resultset_record_immediate(records, i);
      if (record == nullptr) {
        // Not with the answer: the rest are asked for, as one request.
        z_.ZOOM_resultset_records(records, nullptr, i, count - i);
        if (shelfkey::Status s = Run("fetch records from"); !s.ok()) {
          read = s;
          break;
        }
        record = z_.ZOOM_resultset_record_immediate(records, i);
      }
      int length = 0;
      const char* bytes = record != nullptr ? z_.ZOOM_record_get(record, "raw", &length) : nullptr;
      if (bytes == nullptr || length <= 0) continue;
      Add(std::string_view(bytes, static_cast<std::size_t>(length)), scratch, decoder, range, past);
    }
    z_.ZOOM_resultset_destroy(records);
    return read;
  }

  // The entries of one record (ISO 2709 over Z39.50, MARCXML over SRU),
  // read through the same readers as a file.
  void Add(std::string_view bytes, std::FILE* scratch, marc::TextDecoder& decoder, const KeyRange& range,
           bool& past) {
    std::rewind(scratch);
    std::fwrite(bytes.data(), 1, bytes.size(), scratch);
    std::fflush(scratch);
    const long end = std::ftell(scratch);
    std::rewind(scratch);
    std::string start(static_cast<std::size_t>(end > 0 ? end : 0), '\0');
    start.resize(std::fread(start.data(), 1, start.size(), scratch));
    // Every byte is in start: the stream, at its end, gives no more.
    auto stream = marc::OpenRecords(marc::DetectFormat(start), scratch, start, std::nullopt);
    std::vector<ShelfEntry> entries;
    std::string why;
    for (marc::StreamRecord r; stream->Next(r);) {
      if (r.record == nullptr) continue;
      EntriesOfRecord(*r.record, r.charset, options_, {}, decoder, entries, why);
      for (ShelfEntry& e : entries) {
        if (e.sortKey >= range.high) past = true;
        if (seen_.insert(e.sortKey + '\t' + e.headingKey + '\t' + e.title).second) loaded_.Add(std::move(e));
      }
    }
  }

  static constexpr std::size_t kMaxRecords = 1000;  // records of one search
  static constexpr std::size_t kMaxTerms = 100000;  // a class of more index terms than this is refused
  const Zoom& z_;
  std::string address_;
  CatalogueAddress parts_;
  bool sru_;
  ZOOM_connection c_ = nullptr;
  std::unique_ptr<TlsTunnel> tunnel_;  // HTTPS: YAZ's proxy to the catalogue
  SourceOptions options_;
  CatalogueOptions catalogue_;
  Clock::time_point deadline_;
  bool timedOut_ = false;
  bool answered_ = false;  // whether the server has answered on this connection
  bool opening_ = false;  // the first class shares the connection's question
  MemoryShelfList loaded_;
  std::set<std::string> loadedClasses_, seen_;
};

}  // namespace

shelfkey::Status OpenCatalogue(const std::string& address, const SourceOptions& options,
                               const CatalogueOptions& catalogue, std::unique_ptr<ShelfList>& out) {
  CatalogueAddress parts;
  if (shelfkey::Status s = ParseCatalogueAddress(address, parts); !s.ok()) return s;
  const Zoom& zoom = LoadZoom();
  if (!zoom.failure.empty()) return shelfkey::Status::Unavailable(zoom.failure);
  auto opened = std::make_unique<Catalogue>(zoom, address, parts, options, catalogue);
  if (shelfkey::Status s = opened->Open(); !s.ok()) return s;
  out = std::move(opened);
  return shelfkey::Status::Ok();
}

}  // namespace shelfkey::shelflist
