/*
 * Wraps the shared file and stream readers so that a failed read returns false with a message
 * naming the file and the system's reason.
 */
#include "files.h"

#include <cstring>

#include "file_io.h"

namespace shelfkey::cli {

bool ReadWholeFile(const std::string& path, std::FILE* stdinStream, std::vector<unsigned char>& out,
                   std::string& error, bool& missing) {
  const bool isStdin = path == "-";
  const cutter::files::ReadResult r =
      isStdin ? cutter::files::ReadWholeStream(stdinStream, out) : cutter::files::ReadWholeFile(path, out);
  // Only a failure to open counts as missing; an opened file that fails mid-read is reported as
  // "cannot read".
  missing = r.status == cutter::files::ReadStatus::kNotOpened;
  if (r.status == cutter::files::ReadStatus::kOk) return true;
  const std::string name = isStdin ? std::string("standard input") : "'" + path + "'";
  error = (missing ? "cannot open " : "cannot read ") + name + ": " + std::strerror(r.error);
  return false;
}

}  // namespace shelfkey::cli
