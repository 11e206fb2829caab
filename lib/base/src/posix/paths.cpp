/*
 * Finds the settings and tables folders from the XDG variables, falling back under the home
 * folder, and the installed tables beside the program, located through /proc/self/exe.
 */
#include "base/paths.h"

#include "path_exists.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#ifndef SHELFKEY_INSTALLED_TABLES
#error "SHELFKEY_INSTALLED_TABLES (the installed tables' folder, relative to the bin folder) must be defined by the build"
#endif

namespace shelfkey::paths {
namespace {

// Only an absolute value counts; an unset or relative variable gives an empty string, so callers
// fall back.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : "";
}

// $HOME, or the account's home folder when HOME is not an absolute path:
// a relative one would put files inside whatever folder the program runs in.
std::string Home() {
  if (std::string home = AbsoluteEnv("HOME"); !home.empty()) return home;
  const passwd* pw = getpwuid(getuid());
  // The account's folder is used only when it is absolute, else /tmp.
  return pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/' ? pw->pw_dir : "/tmp";
}

}  // namespace

std::string ProgramFile() {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Any failure, such as no /proc, gives an empty string, and InstalledTablesFolder then gives
  // none.
  return ec ? std::string() : path.string();
}

std::string ProgramFolder() {
  const std::string file = ProgramFile();
  const std::size_t sep = file.rfind('/');
  // A program at "/prog" has its separator at 0, so the folder is "/" rather than empty.
  return sep == std::string::npos ? std::string() : file.substr(0, sep == 0 ? 1 : sep);
}

std::string SettingsFolder() {
  if (std::string config = AbsoluteEnv("XDG_CONFIG_HOME"); !config.empty()) return config;
  return Home() + "/.config";
}

std::string LegacySettingsFolder() { return {}; }

std::string UserTablesFolder() {
  if (std::string data = AbsoluteEnv("XDG_DATA_HOME"); !data.empty()) return data + "/cutter/tables";
  return Home() + "/.local/share/cutter/tables";
}

std::string InstalledTablesFolder() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  // lexically_normal collapses "..": "/usr/bin" with "../share/t" becomes "/usr/share/t".
  return (std::filesystem::path(folder) / SHELFKEY_INSTALLED_TABLES).lexically_normal().string();
}

std::string Join(const std::string& folder, std::string_view name) {
  // A table in the current folder is given by its bare name, so messages show it that way.
  if (folder == ".") return std::string(name);
  return folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a dangling link counts as absent.
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace shelfkey::paths
