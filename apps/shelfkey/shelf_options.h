// Options that the call-number commands share.
#pragma once

#include <optional>

#include "args.h"
#include "callnumber/call_number.h"
#include "cli.h"
#include "shelflist/open_shelf_list.h"
#include "shelflist/sources.h"

namespace shelfkey::cli {

// --scheme lc, dewey or auto (none: each call number's own).
int ReadSchemeOption(const Args& args, const Streams& io, const char* command,
                     std::optional<callnumber::Scheme>& scheme);

// --field: the MARC field that call numbers are read from (852, 952, 090,
// 092, 050 or 082).
int ReadFieldOption(const Args& args, const Streams& io, const char* command, shelflist::SourceOptions& options);

// --catalogue-index and --timeout. Returns kExitOk, or the usage error's
// status once it is printed.
int ReadCatalogueOptions(const Args& args, const Streams& io, const char* command,
                         shelflist::CatalogueOptions& catalogue);

}  // namespace shelfkey::cli
