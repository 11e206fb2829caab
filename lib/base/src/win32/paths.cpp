#include "base/paths.h"

#include <windows.h>
#include <shlobj.h>

#include "base/wide.h"
#include "path_exists.h"

namespace shelfkey::paths {
namespace {

std::string KnownFolder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return Narrow(path);
}

}  // namespace

std::string ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return Narrow(path);
    }
    path.resize(path.size() * 2);  // a long path: try again with more room
  }
}

std::string ProgramFolder() {
  const std::string file = ProgramFile();
  const std::size_t sep = file.find_last_of("\\/");
  return sep == std::string::npos ? std::string() : file.substr(0, sep);
}

std::string SettingsFolder() {
  const std::string appData = KnownFolder(CSIDL_APPDATA);
  return appData.empty() ? std::string() : appData + "\\Cutter";
}

std::string LegacySettingsFolder() {
  wchar_t path[MAX_PATH] = L"";
  const UINT n = GetWindowsDirectoryW(path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? Narrow(path) : std::string();
}

std::string UserTablesFolder() { return {}; }

std::string InstalledTablesFolder() {
  const std::string programData = KnownFolder(CSIDL_COMMON_APPDATA);
  return programData.empty() ? std::string() : programData + "\\Cutter\\Tables";
}

std::string Join(const std::string& folder, std::string_view name) {
  if (folder == ".") return std::string(name);
  const bool separated = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
  return folder + (separated ? "" : "\\") + std::string(name);
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace shelfkey::paths
