// Whole-file reads for the tool, with messages that name the file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace shelfkey::cli {

// Reads a whole file ("-" is the given stream). On failure returns false
// with a message naming the file and the system's reason in error, and sets
// missing when the file could not be opened at all.
bool ReadWholeFile(const std::string& path, std::FILE* stdinStream, std::vector<unsigned char>& out,
                   std::string& error, bool& missing);

}  // namespace shelfkey::cli
