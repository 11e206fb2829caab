// The team's shared data beside the checkout (../shared/marc, ../shared/
// realshelf), found from the working folder up or beside the source tree.
// Tests that read it skip, with the reason, where it is not there.
#pragma once

#include <filesystem>

namespace shelfkey::testing {

// The folder shared/NAME, or an empty path when it is not there. sourceDir:
// the project's source folder (SOURCE_DIR).
inline std::filesystem::path SharedFolder(const char* name, const char* sourceDir) {
  namespace fs = std::filesystem;
  for (fs::path p = fs::current_path(); !p.empty(); p = p.parent_path()) {
    if (fs::is_directory(p / "shared" / name)) return p / "shared" / name;
    if (p == p.parent_path()) break;
  }
  const fs::path beside = fs::path(sourceDir).parent_path() / "shared" / name;
  return fs::is_directory(beside) ? beside : fs::path();
}

}  // namespace shelfkey::testing
