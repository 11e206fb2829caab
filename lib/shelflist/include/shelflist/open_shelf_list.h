// A shelf list opened by what names it: a store, a MARC or text file, or a
// library catalogue.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "base/status.h"
#include "shelflist/shelf_list.h"
#include "shelflist/sources.h"

namespace shelfkey::shelflist {

// A shelf list to fit against, by what source names: a store (an SQLite
// file of ours), a MARC or text file (read at once), or a library catalogue
// ("z3950://HOST:PORT/DATABASE", "sru://HOST:PORT/PATH").
struct CatalogueOptions {
  // The call-number index: a Bib-1 use attribute (16) for Z39.50, a CQL
  // index (bath.lcCallNumber) for SRU; empty: the scheme's (LC, Dewey).
  std::string index;
  int timeoutSeconds = 10;  // a question (connecting, reading a class) as a whole
  int terms = 50;           // index terms scanned from the class on
  // Certificates (PEM) that an HTTPS catalogue may be certified by, besides
  // the system's authorities; empty: the system's alone.
  std::string caFile;
};
shelfkey::Status OpenShelfList(const std::string& source, std::FILE* stream, const SourceOptions& options,
                               const CatalogueOptions& catalogue, std::unique_ptr<ShelfList>& out);

// Whether source names a catalogue rather than a file.
bool IsCatalogue(const std::string& source);

}  // namespace shelfkey::shelflist
