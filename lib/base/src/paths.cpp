// The search order of the tables folders, the same on every platform; the
// folders themselves come from the platform's file.
#include "base/paths.h"

#include "path_exists.h"

namespace shelfkey::paths {

std::vector<std::string> TableFolders() {
  std::vector<std::string> folders{"."};
  if (std::string user = UserTablesFolder(); !user.empty()) folders.push_back(user);
  if (std::string installed = InstalledTablesFolder(); !installed.empty()) folders.push_back(installed);
  return folders;
}

TableLocation LocateTable(std::string_view name, const std::vector<std::string>& folders) {
  TableLocation location;
  for (const std::string& folder : folders) {
    location.tried.push_back(folder);
    if (std::string path = Join(folder, name); PathExists(path)) {
      location.path = std::move(path);
      break;
    }
  }
  return location;
}

std::string LaunchFolder(std::span<const std::string_view> tableNames) {
  const std::string user = UserTablesFolder();
  for (std::string_view name : tableNames) {
    if (!user.empty() && PathExists(Join(user, name))) return user;
  }
  return InstalledTablesFolder();
}

}  // namespace shelfkey::paths
