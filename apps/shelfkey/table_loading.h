// The Cutter table that a command Cutters by (--table), and the table index file
// that a four-figure table needs: the file named with --index, else the
// table's own file where the tool looks for it; checked and decoded once,
// before any output. The LC table needs no file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "catalog/heading_computer.h"
#include "cli.h"
#include "shelfkey/decoded_table.h"
#include "shelfkey/index_file.h"

namespace shelfkey::cli {

using catalog::CutterTable;

// A table's text or index file is read whole; the largest tables are a few
// megabytes, so a longer input (/dev/zero, a wrong file) is none.
constexpr std::size_t kMaxTableBytes = std::size_t{64} << 20;

// The Cutter table and index file of --table and --index. Returns kExitOk, or the
// usage error's status once it is printed (an unknown table; an index file
// with the LC table, which has none).
int ReadCutterTable(const Args& args, const Streams& io, const char* command, CutterTable& table,
                    std::optional<std::string>& index);

// For a four-figure table: kExitOk with the table in out, or prints why not
// and returns kExitNoInput, kExitIoError or kExitDataError. For LC: kExitOk,
// out empty.
int LoadTable(const std::optional<std::string>& indexPath, CutterTable table, const Streams& io, const char* command,
              std::optional<DecodedTable>& out);

// Reads a table index file and checks it. Returns kExitOk, or prints why not
// and returns kExitNoInput, kExitIoError or kExitDataError.
int LoadIndexFile(const std::string& path, const Streams& io, const char* command, std::vector<unsigned char>& bytes,
                  index::Contents* contents = nullptr);

}  // namespace shelfkey::cli
