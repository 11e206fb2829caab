// What the file module asks of each platform (src/posix, src/win32); the
// rest of it (src/files.cpp) is the same everywhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/status.h"

namespace shelfkey::files::platform {

// A file opened for reading bytes (nullptr and errno set when it cannot be).
std::FILE* OpenForReading(const std::string& path);
// Whether an open file is a folder (which opens but cannot be read).
bool IsFolder(std::FILE* file, const std::string& path);
// The size of an open regular file; 0 for anything else (a pipe).
std::uint64_t RegularFileSize(std::FILE* file);
// Whether the process may write the file itself.
bool MayWrite(const std::string& path);
// The file rewritten in place (when no temporary file can be made beside it).
Status RewriteInPlace(const std::string& target, const std::string& shown, std::string_view bytes);

}  // namespace shelfkey::files::platform
