/*
 * Builds the ordered list of folders to search for a table, then finds the first one holding a
 * given name. TableFolders returns the current folder, at most one user data folder and the sample
 * folder beside the running executable. LocateTable walks any such list in order, records each
 * folder it tries and stops at the first path that exists.
 */
#include "table_location.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#ifndef SHELFKEY_SAMPLE_TABLES
#error "SHELFKEY_SAMPLE_TABLES (the sample tables' folder, relative to the tool's) must be defined by the build"
#endif

namespace shelfkey::cli {
namespace {

// Unset or relative values come back empty, so callers can test empty() to fall back.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : "";
}

}  // namespace

std::vector<std::string> TableFolders() {
  std::vector<std::string> folders{"."};
  if (std::string data = AbsoluteEnv("XDG_DATA_HOME"); !data.empty()) {
    folders.push_back(data + "/cutter/tables");
  } else if (std::string home = AbsoluteEnv("HOME"); !home.empty()) {
    folders.push_back(home + "/.local/share/cutter/tables");
  }
  std::error_code ec;
  // If the executable's path can't be read, the sample folder is left out rather than failing.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // lexically_normal folds "..", so /opt/t/bin/../share becomes /opt/t/share.
    const std::filesystem::path samples = (self.parent_path() / SHELFKEY_SAMPLE_TABLES).lexically_normal();
    folders.push_back(samples.string());
  }
  return folders;
}

TableLocation LocateTable(const std::string& name, const std::vector<std::string>& folders) {
  TableLocation location;
  for (const std::string& folder : folders) {
    location.tried.push_back(folder);
    // "." gives the bare name, which keeps the path relative without a "./" prefix.
    const std::string path = folder == "." ? name : folder + "/" + name;
    // Anything of that name counts: a damaged or unreadable file is reported
    // as such rather than passed over for another table.
    if (struct stat st {}; ::stat(path.c_str(), &st) == 0) {
      // After a match, tried ends at the matching folder; with no match, path stays empty and
      // tried holds every folder.
      location.path = path;
      break;
    }
  }
  return location;
}

}  // namespace shelfkey::cli
