// Where the tool finds a table index file when none is named: the places
// that the program's launcher looks in, in the same order.
#pragma once

#include <string>
#include <vector>

namespace shelfkey::cli {

// The current folder ("."), the user's tables folder
// ($XDG_DATA_HOME/cutter/tables, by default ~/.local/share/cutter/tables)
// and the sample tables installed with the tool. Relative XDG_DATA_HOME and
// HOME values are ignored, as the XDG rules say.
std::vector<std::string> TableFolders();

struct TableLocation {
  std::string path;                 // the file found, empty when none was
  std::vector<std::string> tried;   // every folder looked in
};

// The first of folders that holds a file called name.
TableLocation LocateTable(const std::string& name, const std::vector<std::string>& folders);

}  // namespace shelfkey::cli
