#include "shelflist/catalogue.h"

#include <yaz/zoom.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "base/dynlib.h"
#include "marc/record_stream.h"

namespace shelfkey::shelflist {
namespace {

// YAZ's ZOOM functions, loaded when a catalogue is first asked: most runs
// never ask one, and loading YAZ with the libraries it needs would add
// milliseconds to every start of the program.
struct Zoom {
#define SHELFKEY_ZOOM_FUNCTIONS(X)                                                                     \
  X(ZOOM_options_create) X(ZOOM_options_set) X(ZOOM_options_destroy) X(ZOOM_connection_create)         \
  X(ZOOM_connection_connect) X(ZOOM_connection_destroy) X(ZOOM_connection_error)                       \
  X(ZOOM_connection_option_set) X(ZOOM_connection_scan1) X(ZOOM_scanset_size) X(ZOOM_scanset_term)     \
  X(ZOOM_scanset_destroy) X(ZOOM_query_create) X(ZOOM_query_cql) X(ZOOM_query_prefix)                  \
  X(ZOOM_query_destroy) X(ZOOM_connection_search) X(ZOOM_resultset_size) X(ZOOM_resultset_record)      \
  X(ZOOM_resultset_destroy) X(ZOOM_record_get)
#define SHELFKEY_ZOOM_MEMBER(name) decltype(&::name) name = nullptr;
  SHELFKEY_ZOOM_FUNCTIONS(SHELFKEY_ZOOM_MEMBER)
#undef SHELFKEY_ZOOM_MEMBER
  std::string failure;  // why YAZ could not be loaded
};

const Zoom& LoadZoom() {
  static const Zoom zoom = [] {
    Zoom z;
    std::string why;
    cutter::dynlib::Handle library = cutter::dynlib::Open(SHELFKEY_YAZ_LIBRARY, &why, cutter::dynlib::Binding::kLazy);
    if (library == nullptr) {
      z.failure = "cannot load YAZ, which reaches catalogues: " + why;
      return z;
    }
    bool complete = true;
#define SHELFKEY_ZOOM_LOAD(name)                                              \
    z.name = cutter::dynlib::SymbolAs<decltype(&::name)>(library, #name); \
    complete = complete && z.name != nullptr;
    SHELFKEY_ZOOM_FUNCTIONS(SHELFKEY_ZOOM_LOAD)
#undef SHELFKEY_ZOOM_LOAD
    if (!complete) {
      z = Zoom{};
      z.failure = "cannot load YAZ, which reaches catalogues: " SHELFKEY_YAZ_LIBRARY " lacks its ZOOM functions";
    }
    return z;  // the library stays loaded until the program ends
  }();
  return zoom;
}

// What a scheme's call numbers are found under, in each protocol.
struct Index {
  const char* use;  // Bib-1
  const char* cql;
};
Index IndexOf(callnumber::Scheme scheme) {
  if (scheme == callnumber::Scheme::kDewey) return {"13", "bath.deweyClassification"};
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

class Catalogue final : public ShelfList {
 public:
  Catalogue(const Zoom& zoom, std::string address, bool sru, ZOOM_connection connection, SourceOptions options,
            CatalogueOptions catalogue)
      : z_(zoom),
        address_(std::move(address)),
        sru_(sru),
        c_(connection),
        options_(std::move(options)),
        catalogue_(std::move(catalogue)) {}
  ~Catalogue() override { z_.ZOOM_connection_destroy(c_); }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Whether the server answers at all: a search that it must answer.
  cutter::Status Check() { return Failure("connect to"); }

  cutter::Status Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override {
    if (cutter::Status s = Load(range); !s.ok()) return s;
    return loaded_.Before(key, range, out);
  }
  cutter::Status AtOrAfter(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override {
    if (cutter::Status s = Load(range); !s.ok()) return s;
    return loaded_.AtOrAfter(key, range, out);
  }
  cutter::Status ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) override {
    if (cutter::Status s = Load(range); !s.ok()) return s;
    return loaded_.ForHeading(headingKey, range, each);
  }

 private:
  // The connection's error, if it has one, as one clear message.
  cutter::Status Failure(const std::string& doing) {
    const char* message = nullptr;
    const char* info = nullptr;
    const int error = z_.ZOOM_connection_error(c_, &message, &info);
    if (error == ZOOM_ERROR_NONE) return cutter::Status::Ok();
    std::string why = message != nullptr ? message : "failed";
    if (info != nullptr && info[0] != '\0') why += std::string(" (") + info + ")";
    return cutter::Status(cutter::Status::Code::kUnavailable,
                          "cannot " + doing + " the catalogue " + address_ + ": " + why);
  }

  // Every call number of the class: the index's terms from its place on,
  // scanned until the class ends, then their records.
  cutter::Status Load(const KeyRange& range) {
    if (!loadedClasses_.insert(range.low).second) return cutter::Status::Ok();
    const callnumber::Scheme scheme = options_.scheme.value_or(callnumber::Scheme::kLc);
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
    std::FILE* scratch = std::tmpfile();
    if (scratch == nullptr) return cutter::Status::IoError("cannot make a temporary file for the records");
    std::set<std::string> scanned;
    std::string from = range.classPart;
    cutter::Status read = cutter::Status::Ok();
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
      if (cutter::Status s = Failure("scan"); !s.ok()) {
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
        read = cutter::Status(cutter::Status::Code::kUnavailable,
                              "the class " + range.classPart + " holds more than " + std::to_string(kMaxTerms) +
                                  " call numbers in the catalogue " + address_ + ": give a narrower class");
        break;
      }
      from = terms.back();
    }
    std::fclose(scratch);
    return read;
  }

  // The records of some index terms, in one search; past is set when one of
  // them files past the class.
  template <class Term>
  cutter::Status Fetch(const std::vector<std::string>& terms, const Term& term, const KeyRange& range,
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
    cutter::Status read = Failure("search");
    const std::size_t count = read.ok() ? std::min<std::size_t>(z_.ZOOM_resultset_size(records), kMaxRecords) : 0;
    for (std::size_t i = 0; i < count && read.ok(); ++i) {
      ZOOM_record record = z_.ZOOM_resultset_record(records, i);
      if (cutter::Status s = Failure("fetch records from"); !s.ok()) {
        read = s;
        break;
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
  bool sru_;
  ZOOM_connection c_;
  SourceOptions options_;
  CatalogueOptions catalogue_;
  MemoryShelfList loaded_;
  std::set<std::string> loadedClasses_, seen_;
};

}  // namespace

cutter::Status OpenCatalogue(const std::string& address, const SourceOptions& options,
                             const CatalogueOptions& catalogue, std::unique_ptr<ShelfList>& out) {
  CatalogueAddress parts;
  if (cutter::Status s = ParseCatalogueAddress(address, parts); !s.ok()) return s;
  const bool sru = parts.sru;
  const std::string hostPort = parts.host + ":" + parts.port;
  const std::string& path = parts.path;
  const Zoom& z_ = LoadZoom();
  if (!z_.failure.empty()) return cutter::Status(cutter::Status::Code::kUnavailable, z_.failure);
  ZOOM_options o = z_.ZOOM_options_create();
  z_.ZOOM_options_set(o, "timeout", std::to_string(catalogue.timeoutSeconds).c_str());
  z_.ZOOM_options_set(o, "preferredRecordSyntax", "usmarc");
  if (sru) {
    z_.ZOOM_options_set(o, "sru", "get");
    z_.ZOOM_options_set(o, "sru_version", "1.2");
  } else {
    z_.ZOOM_options_set(o, "databaseName", path.c_str());
  }
  ZOOM_connection c = z_.ZOOM_connection_create(o);
  z_.ZOOM_options_destroy(o);
  const std::string target = sru ? "http://" + hostPort + "/" + path : "tcp:" + hostPort;
  z_.ZOOM_connection_connect(c, target.c_str(), 0);
  auto catalogueList = std::make_unique<Catalogue>(z_, address, sru, c, options, catalogue);
  if (cutter::Status s = catalogueList->Check(); !s.ok()) return s;
  out = std::move(catalogueList);
  return cutter::Status::Ok();
}

}  // namespace shelfkey::shelflist
