// Reading whole files and replacing files safely, for every file that the
// program and the tool read or write.
#pragma once

#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace shelfkey::files {

// Reads a whole file into out. A file that cannot be opened gives kNotFound
// ("cannot open 'path': reason"), a failed read kIoError ("cannot read
// 'path': reason"); both carry the system's error number.
// A file longer than limit bytes is not read on (/dev/zero, a wrong file):
// kDamaged, "'path' is larger than N bytes".
Status ReadWholeFile(const std::string& path, std::vector<unsigned char>& out, std::size_t limit = SIZE_MAX);
// The rest of an open stream; shown names it in the message ("standard input").
Status ReadWholeStream(std::FILE* stream, const std::string& shown, std::vector<unsigned char>& out,
                       std::size_t limit = SIZE_MAX);

// The named file, or all of stream for "-" ("standard input" in messages).
Status ReadWholeInput(const std::string& name, std::FILE* stream, std::vector<unsigned char>& out,
                      std::size_t limit = SIZE_MAX);
// The same, appended to out (which keeps what it held).
Status AppendWholeInput(const std::string& name, std::FILE* stream, std::string& out);

// An input file for reading from start to end: the named file, or stream for
// "-" (which stays open when the input is closed). A folder, which can be
// opened but not read, is refused here, before anything is read from it.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // kNotFound: "cannot open 'name': reason" or "cannot read 'name': Is a directory".
  Status Open(const std::string& name, std::FILE* standardInput);
  std::FILE* get() const { return file_; }
  // The size of a regular file, or 0 when it has none (a pipe).
  std::uint64_t KnownSize() const;

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

// Whether two names (or "-" for stream) are the same file, however they are
// spelled: a program must never write over the file that it reads.
bool IsSameFile(const std::string& a, std::FILE* stream, const std::string& b);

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
// Returns Ok, else kCantCreate with a message that names the file and says
// why, such as "cannot replace 'x': Permission denied".
Status ReplaceFile(const std::string& path, std::string_view bytes, const ReplaceOptions& options = {});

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

  Status Begin();
  // False once a write has failed; Commit then says why.
  bool Write(std::string_view bytes);
  Status Commit();

  // After Begin: the file that a link led to, whether it existed, and
  // whether Begin failed because no temporary file could be made beside it.
  const std::string& Target() const { return target_; }
  bool Exists() const { return exists_; }
  bool NoTemporary() const { return noTemporary_; }

 private:
  std::string Verb() const;
  std::string path_, target_, temp_;
  bool exists_ = false, noTemporary_ = false;
#ifdef _WIN32
  void* handle_ = nullptr;  // the temporary file's HANDLE while it is written
  unsigned long attributes_ = 0;  // the replaced file's, which the new one gets
#else
  int fd_ = -1;
#endif
  int slot_ = -1;  // where RemovePendingTemporaries finds its temporary file
  int error_ = 0;
};

// Removes the temporary files of the replacements under way, and returns
// how many. Safe in a signal handler: a program that is interrupted (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE) calls it so that no temporary file stays behind.
int RemovePendingTemporaries() noexcept;

// A temporary file for the program's own scratch work, open for reading and
// writing and removed when closed (or when the program ends): in the
// system's temporary folder (TMPDIR on POSIX, the user's temporary folder on
// Windows, never the root of a drive). nullptr, with errno, when none can
// be made.
std::FILE* ScratchFile();

// The folder of a path, without its trailing separator ("." for a bare name).
std::string FolderOf(const std::string& path);

// The file that path names once every symbolic link on its last component is
// followed (a link to a link, relative targets); path itself when it is no
// link or does not exist.
std::string FollowLinks(const std::string& path);

}  // namespace shelfkey::files
