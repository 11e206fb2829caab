// What the commands that reach a shelf list share.
#pragma once

#include "args.h"
#include "cli.h"
#include "shelflist/sources.h"

namespace shelfkey::cli {

// --catalogue-index and --timeout. Returns kExitOk, or the usage error's
// status once it is printed.
int ReadCatalogueOptions(const Args& args, const Streams& io, const char* command,
                         shelflist::CatalogueOptions& catalogue);

}  // namespace shelfkey::cli
