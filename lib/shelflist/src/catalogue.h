// A library's catalogue as a shelf list, over Z39.50 or SRU through YAZ's
// ZOOM API: the call-number index is scanned from the class on, the records
// of the terms found are fetched for their call numbers, headings and
// titles, and the fitting sees them as it sees a store.
//
//   z3950://HOST:PORT/DATABASE   Z39.50 Scan and Search, PQF, Bib-1 use
//                                attributes (16 LC, 13 Dewey, 20 local)
//   sru://HOST:PORT/PATH         SRU scan and searchRetrieve, CQL indexes
//                                (bath.lcCallNumber, bath.deweyClassification,
//                                bath.localClassification)
//   srus://HOST:PORT/PATH        the same over HTTPS, the server's certificate
//                                verified for HOST (the system's authorities
//                                and CatalogueOptions::caFile)
//
// A question (connecting, reading a class) has a time limit as a whole; a
// server that cannot be reached, does not answer in time, is none of the
// protocol's or answers with an error is one Status of kUnavailable that
// says which.
#pragma once

#include <memory>
#include <string>

#include "base/status.h"
#include "shelflist/open_shelf_list.h"
#include "shelflist/sources.h"

namespace shelfkey::shelflist {

// A catalogue's address in its parts; kInvalidArgument that names what is
// wrong (no host, a port that is none, no database or path, a space).
struct CatalogueAddress {
  bool sru = false;
  bool tls = false;  // SRU over HTTPS
  std::string host, port, path;
};
shelfkey::Status ParseCatalogueAddress(const std::string& address, CatalogueAddress& out);

shelfkey::Status OpenCatalogue(const std::string& address, const SourceOptions& options,
                               const CatalogueOptions& catalogue, std::unique_ptr<ShelfList>& out);

}  // namespace shelfkey::shelflist
