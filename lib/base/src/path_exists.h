// Whether anything (a file, a folder, a device) has this name; per platform.
#pragma once

#include <string>

namespace shelfkey::paths {

bool PathExists(const std::string& path);

}  // namespace shelfkey::paths
