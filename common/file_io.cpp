/*
 * Replaces a file's contents through a temporary: Begin resolves links to the real target, refuses
 * anything but a regular file, removes stale temporaries, and opens a locked hidden temporary in
 * the target's folder with the old owner and mode. Write calls then fill it, and Commit syncs it,
 * renames it over the target and syncs the folder. Begin must come first and Commit last. The
 * first error is kept in error_, later writes are skipped, and the error is reported at Commit.
 * The destructor removes a temporary that was never committed. ReplaceFile runs the three steps
 * and can fall back to rewriting the target in place.
 */
#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace cutter::files {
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

// Loops over short writes and retries on EINTR. A write of zero bytes is turned into EIO, so errno
// always names a failure when this returns false.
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

// Matches the six characters that mkstemp puts in place of XXXXXX; only then is a name taken for
// one of our temporaries.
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
    // O_NOFOLLOW leaves links alone, and O_NONBLOCK keeps a FIFO with this name from blocking the
    // open.
    const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    // A live writer holds LOCK_EX, so the non-blocking lock fails and its file is kept. A
    // temporary last modified 1 s ago is also kept.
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

std::optional<std::string> RewriteInPlace(const std::string& target, const std::string& shown,
                                          std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "cannot replace '" + shown + "': " + Reason(errno);
  // The truncate drops the old tail: with 100 old bytes and 60 new ones, bytes 60 to 99 go.
  bool ok = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
  // Taken before close, which may change errno.
  const int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok) return "cannot write '" + shown + "': " + Reason(error);
  return std::nullopt;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t sep = path.rfind('/');
  if (sep == std::string::npos) return ".";
  return sep == 0 ? "/" : path.substr(0, sep);
}

ReadResult ReadWholeStream(std::FILE* stream, std::vector<unsigned char>& out) {
  out.clear();
  // Cleared so that a stream error leaving errno at 0 is reported as EIO.
  errno = 0;
  unsigned char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, stream)) > 0) out.insert(out.end(), buf, buf + got);
  if (std::ferror(stream) != 0) return {ReadStatus::kReadFailed, errno != 0 ? errno : EIO};
  return {};
}

ReadResult ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {ReadStatus::kNotOpened, errno};
  const ReadResult result = ReadWholeStream(f, out);
  std::fclose(f);
  return result;
}

std::string FollowLinks(const std::string& path) {
  std::string current = path;
  // After 40 hops the last path is returned, so a loop of links ends.
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
    if (n < 0) return current;  // no link (or nothing there): this is the file
    target[n] = '\0';
    // A relative target is taken from the link's folder: "dir/a" pointing to "b" gives "dir/b".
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
  }
}

std::optional<std::string> FileReplacement::Begin() {
  target_ = FollowLinks(path_);
  struct stat st {};
  exists_ = ::stat(target_.c_str(), &st) == 0;
  if (exists_ && !S_ISREG(st.st_mode)) {
    return "'" + path_ + "' is " + KindOf(st.st_mode) + ", not a regular file: it is left as it is";
  }
  const std::string folder = FolderOf(target_);
  const std::string name = NameOf(target_);
  RemoveStaleTemps(folder, name);
  temp_ = folder + "/" + TempPrefix(name) + "XXXXXX";
  // mkstemp writes the chosen name over XXXXXX in temp_ itself, so temp_ names the real file from
  // here on.
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    // Read by ReplaceFile to decide whether the in-place fallback applies.
    noTemporary_ = true;
    return Verb() + Reason(errno);
  }
  // Held while writing, so that nobody takes the file for a stale one.
  ::flock(fd_, LOCK_EX);
  mode_t mode;
  if (exists_) {
    // Owner first: a change of owner may clear the set-id bits.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) { /* keep the process's own */ }
    mode = st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is restored at once. With a mask of 022 the
    // new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // Kept, so Write refuses and Commit reports it.
  if (::fchmod(fd_, mode) != 0) error_ = errno;
  return std::nullopt;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (fd_ < 0 || error_ != 0) return false;
  if (!WriteAll(fd_, bytes)) error_ = errno;
  return error_ == 0;
}

std::optional<std::string> FileReplacement::Commit() {
  if (fd_ < 0) return Verb() + "it was not begun";
  // close always runs and fd_ becomes -1, so the destructor does not close or unlink a second
  // time.
  if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (error_ != 0) {
    ::unlink(temp_.c_str());
    return "cannot write '" + path_ + "': " + Reason(error_);
  }
  // The rename replaces the resolved target, so a link named by path_ stays a link.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    return Verb() + Reason(error);
  }
  // The rename itself reaches the disk with the folder.
  if (const int dirFd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return std::nullopt;
}

std::string FileReplacement::Verb() const {
  return (exists_ ? "cannot replace '" : "cannot create '") + path_ + "': ";
}

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes,
                                       const ReplaceOptions& options) {
  FileReplacement replacement(path);
  if (auto problem = replacement.Begin()) {
    // A target that is not a regular file fails with noTemporary_ unset, so it never falls back.
    if (options.inPlaceFallback && replacement.NoTemporary() && replacement.Exists() &&
        ::access(replacement.Target().c_str(), W_OK) == 0) {
      return RewriteInPlace(replacement.Target(), path, bytes);
    }
    return problem;
  }
  // The result is left unchecked because Commit reports any recorded error.
  replacement.Write(bytes);
  return replacement.Commit();
}

}  // namespace cutter::files
