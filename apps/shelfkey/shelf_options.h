// Options that the call-number commands share.
#pragma once

#include <optional>

#include "args.h"
#include "command.h"
#include "callnumber/call_number.h"
#include "cli.h"
#include "shelflist/open_shelf_list.h"
#include "shelflist/sources.h"

namespace shelfkey::cli {

// --scheme lc, dewey or auto (none: each call number's own).
int ReadSchemeOption(const Args& args, const Streams& io, const char* command,
                     std::optional<callnumber::Classification>& scheme);

// --field: the MARC field that call numbers are read from (852, 952, 090,
// 092, 050 or 082).
int ReadFieldOption(const Args& args, const Streams& io, const char* command, shelflist::SourceOptions& options);

// The options of a question to a catalogue, as fit and marc take them.
inline constexpr Option kCatalogueIndexOption = {
    "catalogue-index", 0, "I",
    "the catalogue's call-number index: a Bib-1 use attribute for Z39.50 (16 LC, 13 Dewey, 20 local), a CQL index "
    "for SRU"};
inline constexpr Option kTimeoutOption = {
    "timeout", 0, "SECONDS",
    "the time that a question to a catalogue may take as a whole: connecting, and reading a class (10)"};
inline constexpr Option kCaFileOption = {
    "ca-file", 0, "FILE",
    "certificates (PEM) that an HTTPS catalogue (srus://) may be certified by, besides the system's"};

// --catalogue-index, --timeout and --ca-file. Returns kExitOk, or the usage error's
// status once it is printed.
int ReadCatalogueOptions(const Args& args, const Streams& io, const char* command,
                         shelflist::CatalogueOptions& catalogue);

}  // namespace shelfkey::cli
