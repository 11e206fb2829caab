// The scheme that a command Cutters by (--table), and the table index file
// that a four-figure table needs: the file named with --index, else the
// table's own file where the tool looks for it; checked and decoded once,
// before any output. The LC table needs no file.
#pragma once

#include <optional>
#include <string>

#include "args.h"
#include "catalog/heading_computer.h"
#include "cli.h"
#include "shelfkey/decoded_table.h"

namespace shelfkey::cli {

using catalog::Scheme;

// The scheme and index file of --table and --index. Returns kExitOk, or the
// usage error's status once it is printed (an unknown table; an index file
// with the LC table, which has none).
int ReadScheme(const Args& args, const Streams& io, const char* command, Scheme& scheme,
               std::optional<std::string>& index);

// For a four-figure scheme: kExitOk with the table in out, or prints why not
// and returns kExitNoInput, kExitIoError or kExitDataError. For LC: kExitOk,
// out empty.
int LoadTable(const std::optional<std::string>& indexPath, Scheme scheme, const Streams& io, const char* command,
              std::optional<DecodedTable>& out);

}  // namespace shelfkey::cli
