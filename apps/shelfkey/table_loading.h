// The table that a command searches: the file named with --index, else the
// table's own file where the tool looks for it; checked and decoded once,
// before any output.
#pragma once

#include <optional>
#include <string>

#include "cli.h"
#include "shelfkey/cutter_number.h"
#include "shelfkey/decoded_table.h"

namespace shelfkey::cli {

// The table that --table names ("cutter" or "sanborn", in any case), or nothing.
std::optional<Table> TableNamed(const std::string& name);

// Returns kExitOk with the table in out, or prints why not and returns
// kExitNoInput, kExitIoError or kExitDataError.
int LoadTable(const std::optional<std::string>& indexPath, Table table, const Streams& io, const char* command,
              std::optional<DecodedTable>& out);

}  // namespace shelfkey::cli
