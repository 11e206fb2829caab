// Reading whole files and replacing files safely, for every file that the
// program and the tool read or write.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutter::files {

enum class ReadStatus { kOk, kNotOpened, kReadFailed };

struct ReadResult {
  ReadStatus status = ReadStatus::kOk;
  int error = 0;  // errno when the status is not kOk
};

// Reads a whole file, or the rest of an open stream, into out.
ReadResult ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);
ReadResult ReadWholeStream(std::FILE* stream, std::vector<unsigned char>& out);

struct ReplaceOptions {
  // When no temporary file can be made beside the file (a folder that the
  // user may not write) but the file itself may be written, rewrite it in
  // place instead. Meant for small files such as settings, where keeping the
  // user's change matters more than the atomic replacement.
  bool inPlaceFallback = false;
};

// Replaces the file at path with bytes, or creates it: the bytes go to a new
// temporary file beside it (a name that cannot be guessed, opened
// exclusively), are synced to the disk, and the temporary file is renamed
// over the file, so that readers see either the old or the new content. A
// symbolic link is followed and the file it names is replaced; an existing
// file keeps its permissions (and its owner where the process may keep it).
// Anything other than a regular file or a new name (a device, a FIFO, a
// folder) is refused and left alone. Temporary files that an earlier writer
// left behind when it was killed are removed.
//
// Returns nothing on success, else a message that names the file and says
// why, such as "cannot replace 'x': Permission denied".
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes,
                                       const ReplaceOptions& options = {});

// The same replacement, written in pieces: Begin makes the temporary file
// (or says why it cannot), Write appends to it, and Commit syncs it and
// renames it over the file. A replacement that is never committed removes
// its temporary file and leaves the file as it was.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  std::optional<std::string> Begin();
  // False once a write has failed; Commit then says why.
  bool Write(std::string_view bytes);
  std::optional<std::string> Commit();

  // After Begin: the file that a link led to, whether it existed, and
  // whether Begin failed because no temporary file could be made beside it.
  const std::string& Target() const { return target_; }
  bool Exists() const { return exists_; }
  bool NoTemporary() const { return noTemporary_; }

 private:
  std::string Verb() const;
  std::string path_, target_, temp_;
  bool exists_ = false, noTemporary_ = false;
  int fd_ = -1;
  int error_ = 0;
};

// The folder of a path, without its trailing separator ("." for a bare name).
std::string FolderOf(const std::string& path);

// The file that path names once every symbolic link on its last component is
// followed (a link to a link, relative targets); path itself when it is no
// link or does not exist.
std::string FollowLinks(const std::string& path);

}  // namespace cutter::files
