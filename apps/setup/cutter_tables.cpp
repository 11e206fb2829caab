// CutterTables: the setup program's helper for the tables folder.
//   CutterTables check FILE...
//   CutterTables check-source SOURCE-FOLDER
//   CutterTables install TABLES-FOLDER [SOURCE-FOLDER]
//   CutterTables remove-samples TABLES-FOLDER
//   CutterTables tables-folder      (the machine's tables folder, without a line end)
// It prints what it did, a line each, and exits 0, or 65 for a damaged
// table, 66 for a source without tables, 73 when it cannot write, 64 for
// a wrong command line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "tables_setup.h"

namespace {

namespace fs = std::filesystem;

int Say(const std::vector<std::string>& said, int status) {
  for (const std::string& line : said) std::printf("%s\n", line.c_str());
  return status;
}

int Run(const std::vector<fs::path>& args) {
  using namespace cutter::setup;
  const std::size_t n = args.size();
  const fs::path command = n > 1 ? args[1] : fs::path();
  if (n >= 3 && command == "check") {
    int status = shelfkey::kExitOk;
    for (std::size_t i = 2; i < n; ++i) {
      if (shelfkey::Status problem = CheckTable(args[i]); !problem.ok()) {
        std::printf("%s\n", problem.message().c_str());
        status = shelfkey::kExitDataError;  // unreadable or damaged alike: not a table to install
      } else {
        std::printf("'%s' is well formed\n", reinterpret_cast<const char*>(args[i].u8string().c_str()));
      }
    }
    return status;
  }
  std::vector<std::string> said;
  if ((n == 3 || n == 4) && command == "install") {
    return Say(said, InstallTables(n == 4 ? args[3] : fs::path(), args[2], said));
  }
  if (n == 3 && command == "check-source") {
    const int status = CheckSource(args[2], said);
    if (status == shelfkey::kExitOk) {
      said.push_back("the tables in " + std::string(reinterpret_cast<const char*>(args[2].u8string().c_str())) +
                     " are well formed");
    }
    return Say(said, status);
  }
  if (n == 3 && command == "remove-samples") return Say(said, RemoveSampleTables(args[2], said));
  if (n == 2 && command == "tables-folder") {
    const std::string folder = shelfkey::paths::InstalledTablesFolder();
    if (folder.empty()) return shelfkey::kExitCantCreate;
    std::fputs(folder.c_str(), stdout);
    return shelfkey::kExitOk;
  }
  std::fputs("usage: CutterTables check FILE... | check-source SOURCE-FOLDER | install TABLES-FOLDER [SOURCE-FOLDER] | "
             "remove-samples TABLES-FOLDER | tables-folder\n",
             stderr);
  return shelfkey::kExitUsage;
}

}  // namespace

// Paths come in as the system gives them: UTF-16 on Windows.
#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) { return Run(std::vector<fs::path>(argv, argv + argc)); }
#else
int main(int argc, char** argv) { return Run(std::vector<fs::path>(argv, argv + argc)); }
#endif
