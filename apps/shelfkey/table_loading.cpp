#include "table_loading.h"

#include <cstdio>
#include <vector>

#include "args.h"
#include "base/files.h"
#include "base/paths.h"
#include "command.h"

namespace shelfkey::cli {

int ReadCutterTable(const Args& args, const Streams& io, const char* command, CutterTable& table,
                    std::optional<std::string>& index) {
  const std::string name = Lower(args.Value("table").value_or("cutter"));
  if (name == "cutter") {
    table = CutterTable::kCutter;
  } else if (name == "sanborn") {
    table = CutterTable::kSanborn;
  } else if (name == "lc") {
    table = CutterTable::kLc;
  } else {
    return UsageError(io, command, "unknown table '" + name + "'; use 'cutter', 'sanborn' or 'lc'");
  }
  index = args.Value("index");
  if (index && table == CutterTable::kLc) {
    return UsageError(io, command, "the LC table is built in: it needs no --index");
  }
  return kExitOk;
}

int LoadTable(const std::optional<std::string>& indexPath, CutterTable table, const Streams& io, const char* command,
              std::optional<DecodedTable>& out) {
  const std::optional<Table> fourFigure = catalog::FourFigureTable(table);
  if (!fourFigure) return kExitOk;
  std::string path;
  if (indexPath) {
    path = *indexPath;
  } else {
    const std::string name = TableFileName(*fourFigure);
    const shelfkey::paths::TableLocation found = shelfkey::paths::LocateTable(name, shelfkey::paths::TableFolders());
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

int LoadIndexFile(const std::string& path, const Streams& io, const char* command, std::vector<unsigned char>& bytes,
                  index::Contents* contents) {
  if (shelfkey::Status read = shelfkey::files::ReadWholeInput(path, io.in, bytes, kMaxTableBytes); !read.ok()) {
    std::fprintf(io.err, "shelfkey %s: table index file: %s\n", command, read.message().c_str());
    return ExitStatusOf(read);
  }
  if (shelfkey::Status problem = index::ReadIndex(bytes, contents); !problem.ok()) {
    std::fprintf(io.err, "shelfkey %s: '%s' is damaged: at byte offset %llu: %s\n", command, path.c_str(),
                 static_cast<unsigned long long>(*problem.where()), problem.message().c_str());
    return kExitDataError;
  }
  return kExitOk;
}

}  // namespace shelfkey::cli
