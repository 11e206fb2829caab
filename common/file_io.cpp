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

std::optional<std::string> RewriteInPlace(const std::string& target, const std::string& shown,
                                          std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "cannot replace '" + shown + "': " + Reason(errno);
  bool ok = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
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

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes,
                                       const ReplaceOptions& options) {
  const std::string target = FollowLinks(path);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    return "'" + path + "' is " + KindOf(st.st_mode) + ", not a regular file: it is left as it is";
  }
  const std::string verb = exists ? "cannot replace '" : "cannot create '";
  const std::string folder = FolderOf(target);
  const std::string name = NameOf(target);
  RemoveStaleTemps(folder, name);

  std::string temp = folder + "/" + TempPrefix(name) + "XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    const int error = errno;
    if (options.inPlaceFallback && exists && ::access(target.c_str(), W_OK) == 0) {
      return RewriteInPlace(target, path, bytes);
    }
    return verb + path + "': " + Reason(error);
  }
  // Held while writing, so that nobody takes the file for a stale one.
  ::flock(fd, LOCK_EX);
  mode_t mode;
  if (exists) {
    // Owner first: a change of owner may clear the set-id bits.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* keep the process's own */ }
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return "cannot write '" + path + "': " + Reason(error);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    return verb + path + "': " + Reason(error);
  }
  // The rename itself reaches the disk with the folder.
  if (const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return std::nullopt;
}

}  // namespace cutter::files
