#include "table_loading.h"

#include <cstdio>
#include <vector>

#include "args.h"
#include "commands.h"
#include "base/paths.h"

namespace shelfkey::cli {

std::optional<Table> TableNamed(const std::string& name) {
  const std::string word = Lower(name);
  if (word == "cutter") return Table::Cut4Fig;
  if (word == "sanborn") return Table::Cs4Fig;
  return std::nullopt;
}

int LoadTable(const std::optional<std::string>& indexPath, Table table, const Streams& io, const char* command,
              std::optional<DecodedTable>& out) {
  std::string path;
  if (indexPath) {
    path = *indexPath;
  } else {
    const std::string name = TableFileName(table);
    const cutter::paths::TableLocation found = cutter::paths::LocateTable(name, cutter::paths::TableFolders());
    if (found.path.empty()) {
      std::string places = "the current folder";
      for (std::size_t i = 1; i < found.tried.size(); ++i) {
        places += (i + 1 == found.tried.size() ? " and '" : ", '") + found.tried[i] + "'";
      }
      std::fprintf(io.err, "shelfkey %s: cannot find the table index file '%s': looked in %s; "
                   "name one with --index\n", command, name.c_str(), places.c_str());
      return kExitNoInput;
    }
    if (found.path != name) {
      std::fprintf(io.err, "shelfkey %s: using the table index file '%s'\n", command, found.path.c_str());
    }
    path = found.path;
  }
  std::vector<unsigned char> bytes;
  if (int status = LoadIndexFile(path, io, command, bytes); status != kExitOk) return status;
  out = DecodedTable::Decode(bytes);
  if (!out) {
    // Only a file whose entries do not ascend can pass the checks and fail here.
    std::fprintf(io.err, "shelfkey %s: '%s' is damaged: its entries cannot be searched\n", command, path.c_str());
    return kExitDataError;
  }
  return kExitOk;
}

}  // namespace shelfkey::cli
