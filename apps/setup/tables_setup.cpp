#include "tables_setup.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "shelfkey/index_file.h"
#include "shelfkey/table_text.h"

namespace cutter::setup {
namespace {

namespace fs = std::filesystem;

// The sample tables' text, generated from data/sample by the build.
#include "sample_tables.inc"

std::optional<std::vector<unsigned char>> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteFile(const fs::path& file, const std::vector<unsigned char>& bytes) {
  const fs::path temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

std::string Shown(const fs::path& path) {
  const std::u8string text = path.u8string();
  return "'" + std::string(text.begin(), text.end()) + "'";
}

}  // namespace

shelfkey::Status CheckTable(const fs::path& file) {
  const auto bytes = ReadFile(file);
  if (!bytes) return shelfkey::Status::NotFound(Shown(file) + " cannot be read");
  if (shelfkey::Status problem = shelfkey::index::ReadIndex(*bytes); !problem.ok()) {
    return shelfkey::Status::Damaged(Shown(file) + " is damaged: at byte offset " + std::to_string(*problem.where()) +
                                     ": " + problem.message());
  }
  return shelfkey::Status::Ok();
}

std::vector<unsigned char> SampleTable(std::string_view name) {
  const std::string_view text = name == SHELFKEY_CS4FIG_FILE ? kSanbornSample : kCutterSample;
  shelfkey::index::TableText table;
  std::vector<unsigned char> bytes;
  if (!shelfkey::index::ParseTableText(text, table).ok() || !shelfkey::index::WriteIndex(table.contents, bytes).ok()) {
    return {};
  }
  return bytes;
}

bool IsSampleTable(const fs::path& file) {
  const auto bytes = ReadFile(file);
  return bytes && *bytes == SampleTable(file.filename().string());
}

namespace {

std::vector<fs::path> TablesIn(const fs::path& source) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (const char* name : kTableNames) {
    if (fs::is_regular_file(source / name, ec)) found.push_back(source / name);
  }
  return found;
}

}  // namespace

int CheckSource(const fs::path& source, std::vector<std::string>& said) {
  const std::vector<fs::path> found = TablesIn(source);
  if (found.empty()) {
    said.push_back(Shown(source) + " holds neither CUT4FIG.IDX nor CS4FIG.IDX: no table was copied");
    return shelfkey::kExitNoInput;
  }
  for (const fs::path& file : found) {
    if (shelfkey::Status problem = CheckTable(file); !problem.ok()) {
      said.push_back(problem.message() + ". No table was copied: give a folder with undamaged tables");
      return shelfkey::kExitDataError;
    }
  }
  return shelfkey::kExitOk;
}

int InstallTables(const fs::path& source, const fs::path& tables, std::vector<std::string>& said) {
  std::error_code ec;
  std::vector<fs::path> found;
  if (!source.empty()) {
    // Every table is checked before any is copied.
    if (int status = CheckSource(source, said); status != shelfkey::kExitOk) return status;
    found = TablesIn(source);
  }
  fs::create_directories(tables, ec);
  if (!fs::is_directory(tables, ec)) {
    said.push_back("cannot make the tables folder " + Shown(tables));
    return shelfkey::kExitCantCreate;
  }
  for (const fs::path& file : found) {
    const fs::path target = tables / file.filename();
    if (fs::exists(target, ec) && !IsSampleTable(target)) {
      if (ReadFile(target) == ReadFile(file)) {
        said.push_back(file.filename().string() + ": the tables folder already holds this table");
      } else {
        said.push_back(file.filename().string() + ": the tables folder already holds a library table of this " +
                       "name, which is kept; remove it first to install the one from " + Shown(source));
      }
      continue;
    }
    const auto bytes = ReadFile(file);
    if (!bytes || !WriteFile(target, *bytes)) {
      said.push_back("cannot copy " + Shown(file) + " to " + Shown(target));
      return shelfkey::kExitCantCreate;
    }
    said.push_back(file.filename().string() + ": copied from " + Shown(source));
  }
  for (const char* name : kTableNames) {
    const fs::path target = tables / name;
    if (fs::exists(target, ec)) continue;
    if (!WriteFile(target, SampleTable(name))) {
      said.push_back("cannot write the sample table " + Shown(target));
      return shelfkey::kExitCantCreate;
    }
    said.push_back(std::string(name) + ": the invented sample table, for trying the program; replace it with " +
                   "your library's licensed table");
  }
  return shelfkey::kExitOk;
}

int RemoveSampleTables(const fs::path& tables, std::vector<std::string>& said) {
  std::error_code ec;
  for (const char* name : kTableNames) {
    const fs::path file = tables / name;
    if (!fs::exists(file, ec)) continue;
    if (IsSampleTable(file)) {
      fs::remove(file, ec);
      said.push_back(std::string(name) + ": sample table removed");
    } else {
      said.push_back(std::string(name) + ": your library's table is kept in " + Shown(tables));
    }
  }
  fs::remove(tables, ec);  // only when nothing else is left in it
  return shelfkey::kExitOk;
}

}  // namespace cutter::setup
