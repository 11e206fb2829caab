// cutter-launch: starts Cutter in the tables folder, since the program
// opens its table index files in the folder that it runs in. The folder is
// the user's tables folder when it holds a table, else the installed sample
// tables; Cutter is the program beside this one.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/paths.h"
#include "shelfkey.h"

int main(int argc, char** argv) {
  constexpr std::string_view kTables[] = {SHELFKEY_CUT4FIG_FILE, SHELFKEY_CS4FIG_FILE};
  const std::string folder = shelfkey::paths::LaunchFolder(kTables);
  if (folder.empty() || ::chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "cutter-launch: cannot enter the tables folder '%s': %s\n", folder.c_str(),
                 std::strerror(folder.empty() ? ENOENT : errno));
    return 1;
  }
  const std::string program = shelfkey::paths::Join(shelfkey::paths::ProgramFolder(), "Cutter");
  std::vector<char*> args{const_cast<char*>(program.c_str())};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  ::execv(program.c_str(), args.data());
  std::fprintf(stderr, "cutter-launch: cannot start '%s': %s\n", program.c_str(), std::strerror(errno));
  return 1;
}
