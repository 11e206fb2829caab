// What the Windows setup program does with the tables folder, in one place
// that the tests run on every platform: a library's own table index files
// are checked by the engine's rules and copied in, the invented sample
// tables go in only where the folder has no table of that name, and a
// library's table is never replaced or removed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exit_status.h"
#include "base/status.h"
#include "shelfkey.h"

namespace cutter::setup {

// The two table files that the program opens.
inline constexpr const char* kTableNames[] = {SHELFKEY_CUT4FIG_FILE, SHELFKEY_CS4FIG_FILE};

// Ok when the file is a usable table index file; else kNotFound (it cannot
// be read) or kDamaged, with a message that names the file.
shelfkey::Status CheckTable(const std::filesystem::path& file);

// The invented sample table that stands in for a table of this name.
std::vector<unsigned char> SampleTable(std::string_view name);
bool IsSampleTable(const std::filesystem::path& file);

// Checks the tables that a library's folder holds, as InstallTables does
// before it copies anything: kExitOk, kExitNoInput when it holds neither,
// kExitDataError.
int CheckSource(const std::filesystem::path& source, std::vector<std::string>& said);

// Fills the tables folder (made if needed): the tables of source (if given)
// after all of them have been checked, then sample tables where a name is
// still missing. Each step is said in a line for the user.
int InstallTables(const std::filesystem::path& source, const std::filesystem::path& tables,
                  std::vector<std::string>& said);

// Removes the sample tables that setup put in; a library's tables stay.
int RemoveSampleTables(const std::filesystem::path& tables, std::vector<std::string>& said);

}  // namespace cutter::setup
