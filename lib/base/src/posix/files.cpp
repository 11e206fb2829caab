#include "base/files.h"

#include "../files_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <ctime>

namespace shelfkey::files {
namespace {

// Temporary files are hidden and carry a marker that no user file is likely
// to have, so that cleaning up never touches anything else.
std::string TempPrefix(const std::string& name) { return "." + name + ".tmp."; }

// A temporary file that nobody holds (its writer locks it while writing) and
// that is older than this was left by a writer that was killed.
constexpr std::time_t kStaleSeconds = 2;

std::string NameOf(const std::string& path) {
  const std::size_t sep = path.rfind('/');
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string Reason(int error) { return std::strerror(error); }

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool IsTempSuffix(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

void RemoveStaleTemps(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = TempPrefix(name);
  const std::time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view entry(e->d_name);
    if (entry.size() != prefix.size() + 6 || entry.substr(0, prefix.size()) != prefix ||
        !IsTempSuffix(entry.substr(prefix.size()))) {
      continue;
    }
    const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kStaleSeconds &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

Status CantCreate(std::string message, int error) {
  return Status::CantCreate(std::move(message) + Reason(error)).WithSystemError(error);
}


// The temporary files of replacements under way, for a signal handler to
// remove: fixed room, written before a slot is marked used.
constexpr int kPendingSlots = 8;
char pendingPaths[kPendingSlots][PATH_MAX];
volatile std::sig_atomic_t pendingUsed[kPendingSlots];

int Remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    if (pendingUsed[i] == 0) {
      std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
      pendingUsed[i] = 1;
      return i;
    }
  }
  return -1;
}

void Forget(int slot) {
  if (slot >= 0) pendingUsed[slot] = 0;
}

}  // namespace

int RemovePendingTemporaries() noexcept {
  int removed = 0;
  for (int i = 0; i < kPendingSlots; ++i) {
    if (pendingUsed[i] != 0 && ::unlink(pendingPaths[i]) == 0) ++removed;
    pendingUsed[i] = 0;
  }
  return removed;
}

std::string FolderOf(const std::string& path) {
  const std::size_t sep = path.rfind('/');
  if (sep == std::string::npos) return ".";
  return sep == 0 ? "/" : path.substr(0, sep);
}

namespace platform {

std::FILE* OpenForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

bool IsFolder(std::FILE* file, const std::string&) {
  struct stat st {};
  return ::fstat(::fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
}

std::uint64_t RegularFileSize(std::FILE* file) {
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

Status RewriteInPlace(const std::string& target, const std::string& shown, std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return CantCreate("cannot replace '" + shown + "': ", errno);
  bool ok = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
  const int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok) return CantCreate("cannot write '" + shown + "': ", error);
  return Status::Ok();
}

}  // namespace platform

bool IsSameFile(const std::string& a, std::FILE* stream, const std::string& b) {
  struct stat sa {}, sb {};
  const int got = a == "-" ? ::fstat(::fileno(stream), &sa) : ::stat(a.c_str(), &sa);
  return got == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
    if (n < 0) return current;  // no link (or nothing there): this is the file
    target[n] = '\0';
    if (target[0] == '/' || current.find('/') == std::string::npos) {
      current = target;
    } else {
      current = FolderOf(current) + "/" + target;
    }
  }
  return current;
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
    Forget(slot_);
  }
}

Status FileReplacement::Begin() {
  target_ = FollowLinks(path_);
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    return Status::CantCreate("'" + path_ + "' is a loop of symbolic links (or too long a chain): it is left as it is");
  }
  exists_ = ::stat(target_.c_str(), &st) == 0;
  if (exists_ && !S_ISREG(st.st_mode)) {
    return Status::CantCreate("'" + path_ + "' is " + KindOf(st.st_mode) + ", not a regular file: it is left as it is");
  }
  const std::string folder = FolderOf(target_);
  const std::string name = NameOf(target_);
  RemoveStaleTemps(folder, name);
  temp_ = folder + "/" + TempPrefix(name) + "XXXXXX";
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    noTemporary_ = true;
    return CantCreate(Verb(), errno);
  }
  // Held while writing, so that nobody takes the file for a stale one.
  ::flock(fd_, LOCK_EX);
  slot_ = Remember(temp_);
  mode_t mode;
  if (exists_) {
    // Owner first: a change of owner may clear the set-id bits.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) { /* keep the process's own */ }
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) error_ = errno;
  return Status::Ok();
}

bool FileReplacement::Write(std::string_view bytes) {
  if (fd_ < 0 || error_ != 0) return false;
  if (!WriteAll(fd_, bytes)) error_ = errno;
  return error_ == 0;
}

Status FileReplacement::Commit() {
  if (fd_ < 0) return Status::CantCreate(Verb() + "it was not begun");
  if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
  auto drop = [&] {
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    Forget(slot_);
  };
  if (error_ != 0) {
    drop();
    // A full disk or a failing device: an input/output error, not a file that cannot be made.
    return Status::IoError("cannot write '" + path_ + "': " + Reason(error_)).WithSystemError(error_);
  }
  // Renamed while the lock is held, so that nobody takes it for a stale one
  // until it is the file.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    drop();
    return CantCreate(Verb(), error);
  }
  Forget(slot_);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    const int error = errno;
    return Status::IoError("cannot write '" + path_ + "': " + Reason(error)).WithSystemError(error);
  }
  // The rename itself reaches the disk with the folder.
  if (const int dirFd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return Status::Ok();
}

std::string FileReplacement::Verb() const {
  return (exists_ ? "cannot replace '" : "cannot create '") + path_ + "': ";
}

std::FILE* ScratchFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/shelfkey.XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  ::unlink(pattern.c_str());  // gone from the folder at once; the space is freed at the close
  std::FILE* file = ::fdopen(fd, "w+b");
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace shelfkey::files
