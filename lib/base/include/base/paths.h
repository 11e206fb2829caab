// Where things are: the program's own file and folder, the user's settings
// folder, the tables folders and the order in which they are searched. One
// rule per platform, used by every program (the tool, the dialog, the
// launcher, the setup program). Paths are UTF-8.
//
//                     Linux                                   Windows
//   settings          $XDG_CONFIG_HOME, else ~/.config        %APPDATA%\Cutter
//   earlier settings  (none)                                  the Windows folder
//   user's tables     $XDG_DATA_HOME/cutter/tables, else      (none: the machine's folder
//                     ~/.local/share/cutter/tables             serves every user)
//   installed tables  <program folder>/../share/cutter/tables %ProgramData%\Cutter\Tables
//
// Relative XDG_* and HOME values are ignored, as the XDG rules say; without
// an absolute HOME the account's home folder is taken.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shelfkey::paths {

// The running program's file and its folder; empty when the system cannot tell.
std::string ProgramFile();
std::string ProgramFolder();

std::string SettingsFolder();
// Where earlier versions kept their settings, read while no file of the
// settings folder exists; empty where there is no such place.
std::string LegacySettingsFolder();

// The user's own tables folder; empty where there is none.
std::string UserTablesFolder();
// The tables that the installation put in. On Linux it is found from the
// program's folder, so it holds for programs installed in the bin folder.
std::string InstalledTablesFolder();

// A file of a folder, with the platform's separator ("." alone: the name).
std::string Join(const std::string& folder, std::string_view name);

// The folders searched for a table index file, in order: the current
// folder ("."), the user's tables folder, the installed tables.
std::vector<std::string> TableFolders();

struct TableLocation {
  std::string path;                // the file found, empty when none was
  std::vector<std::string> tried;  // every folder looked in
};

// The first of folders that holds anything called name: a damaged or
// unreadable file is found (and reported by its reader), never passed over.
TableLocation LocateTable(std::string_view name, const std::vector<std::string>& folders);

// The folder that the dialog program starts in: the user's tables folder
// when it holds one of the named tables, else the installed tables.
std::string LaunchFolder(std::span<const std::string_view> tableNames);

}  // namespace shelfkey::paths
