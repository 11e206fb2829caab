// Reading whole files and inputs, and the replacement of a file at once:
// the same on every platform, over the platform's hooks.
#include "base/files.h"

#include <cerrno>
#include <cstring>

#include "files_platform.h"

namespace shelfkey::files {
namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

// Reads in 64 KiB blocks; on a read error out keeps the bytes read so far, while going over the
// limit empties it.
Status ReadWholeStream(std::FILE* stream, const std::string& shown, std::vector<unsigned char>& out,
                       std::size_t limit) {
  out.clear();
  // Cleared so that a read error that sets no errno is reported as EIO, not a stale code.
  errno = 0;
  unsigned char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, stream)) > 0) {
    // Written as a subtraction because out.size() never exceeds limit, so it cannot wrap: with
    // limit 100000, a second block of 65536 exceeds the 34464 left and fails.
    if (got > limit - out.size()) {
      out.clear();
      return Status::Damaged(shown + " is larger than " + std::to_string(limit) + " bytes: it is no file of this kind");
    }
    out.insert(out.end(), buf, buf + got);
  }
  if (std::ferror(stream) != 0) {
    const int error = errno != 0 ? errno : EIO;
    return Status::IoError("cannot read " + shown + ": " + Reason(error)).WithSystemError(error);
  }
  return Status::Ok();
}

Status ReadWholeFile(const std::string& path, std::vector<unsigned char>& out, std::size_t limit) {
  out.clear();
  std::FILE* f = platform::OpenForReading(path);
  if (f == nullptr) {
    // Taken at once, before building the message can change errno.
    const int error = errno;
    return Status::NotFound("cannot open '" + path + "': " + Reason(error)).WithSystemError(error);
  }
  Status result = ReadWholeStream(f, "'" + path + "'", out, limit);
  // Closed whatever the read returned.
  std::fclose(f);
  return result;
}

Status ReadWholeInput(const std::string& name, std::FILE* stream, std::vector<unsigned char>& out,
                      std::size_t limit) {
  // "-" reads the given stream, named "standard input" in messages.
  return name == "-" ? ReadWholeStream(stream, "standard input", out, limit) : ReadWholeFile(name, out, limit);
}

// Appends to out without clearing it and with no size limit.
Status AppendWholeInput(const std::string& name, std::FILE* stream, std::string& out) {
  InputFile input;
  if (Status opened = input.Open(name, stream); !opened.ok()) return opened;
  const std::string shown = name == "-" ? std::string("standard input") : "'" + name + "'";
  // Pipes report size 0 and get no reservation; the SIZE_MAX / 2 bound keeps the cast and the sum
  // from overflowing.
  if (const std::uint64_t size = input.KnownSize(); size > 0 && size < SIZE_MAX / 2) {
    out.reserve(out.size() + static_cast<std::size_t>(size) + 1);
  }
  errno = 0;
  char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, input.get())) > 0) out.append(block, got);
  if (std::ferror(input.get()) != 0) {
    const int error = errno != 0 ? errno : EIO;
    return Status::IoError("cannot read " + shown + ": " + Reason(error)).WithSystemError(error);
  }
  return Status::Ok();
}

InputFile::~InputFile() {
  // Only files it opened are closed; standard input is borrowed.
  if (owned_ && file_ != nullptr) std::fclose(file_);
}

InputFile::InputFile(InputFile&& other) noexcept : file_(other.file_), owned_(other.owned_) {
  // The source is left empty and not owning, so its destructor closes nothing.
  other.file_ = nullptr;
  other.owned_ = false;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  // Without this check, a self-assignment would close the file and then keep the closed pointer.
  if (this != &other) {
    if (owned_ && file_ != nullptr) std::fclose(file_);
    file_ = other.file_;
    owned_ = other.owned_;
    other.file_ = nullptr;
    other.owned_ = false;
  }
  return *this;
}

Status InputFile::Open(const std::string& name, std::FILE* standardInput) {
  *this = InputFile();
  if (name == "-") {
    file_ = standardInput;
    return Status::Ok();
  }
  file_ = platform::OpenForReading(name);
  if (file_ == nullptr) {
    const int error = errno;  // EISDIR: a folder, which opens on no system
    return Status::NotFound((error == EISDIR ? "cannot read '" : "cannot open '") + name + "': " + Reason(error))
        .WithSystemError(error);
  }
  // Set before the folder check, so a folder that opened is still closed by the destructor.
  owned_ = true;
  if (platform::IsFolder(file_, name)) {
    return Status::NotFound("cannot read '" + name + "': " + Reason(EISDIR)).WithSystemError(EISDIR);
  }
  return Status::Ok();
}

// 0 when nothing is open or the input is not a regular file.
std::uint64_t InputFile::KnownSize() const { return file_ == nullptr ? 0 : platform::RegularFileSize(file_); }

Status ReplaceFile(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
  FileReplacement replacement(path);
  if (Status problem = replacement.Begin(); !problem.ok()) {
    // Writing in place is the fallback only when no temporary file could be made beside an
    // existing, writable target; any other failure of Begin is returned.
    if (options.inPlaceFallback && replacement.NoTemporary() && replacement.Exists() &&
        platform::MayWrite(replacement.Target())) {
      return platform::RewriteInPlace(replacement.Target(), path, bytes);
    }
    return problem;
  }
  // A failed write is recorded in the replacement and reported by Commit, which then removes the
  // temporary file.
  replacement.Write(bytes);
  return replacement.Commit();
}

}  // namespace shelfkey::files
