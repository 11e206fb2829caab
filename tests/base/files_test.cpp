/*
 * Tests the file helpers by running them in a fresh TempDir folder and reading results back with
 * Slurp. ReplaceFile creates or replaces a file and refuses anything but a regular file with
 * kCantCreate. It writes through links to their final target, keeps the replaced file's mode and
 * owner, and removes old temporaries of the same file. It can rewrite in place, on request, when
 * the folder cannot be written. EntriesIn counts the folder's entries so a count of 1 shows
 * nothing was left beside the target, and the last test covers how ReadWholeFile, InputFile and
 * IsSameFile report a file that cannot be read.
 */
#include "base/files.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "other_user.h"
#include "temp_dir.h"

namespace shelfkey::files {
namespace {

namespace fs = std::filesystem;
using shelfkey::testing::TempDir;

using shelfkey::testing::Slurp;

// Counts entries of any kind directly in folder, as the distance from a directory_iterator to the
// default (end) iterator.
std::size_t EntriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(ReplaceFile, CreatesAndReplacesLeavingNothingElse) {
  TempDir dir;
  const std::string path = dir.File("out.idx");
  // Creating, growing and then emptying the file go through the same call. The empty write shows a
  // shorter content leaves none of the old bytes.
  ASSERT_TRUE(ReplaceFile(path, "first").ok());
  EXPECT_EQ(Slurp(path), "first");
  ASSERT_TRUE(ReplaceFile(path, "second, longer").ok());
  EXPECT_EQ(Slurp(path), "second, longer");
  ASSERT_TRUE(ReplaceFile(path, "").ok());
  EXPECT_EQ(Slurp(path), "");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

// Each path must be refused with kCantCreate and a message of exactly this form. The checks after
// the loop show the FIFO is still a FIFO, the folder is still empty and /dev/null is still a
// character device.
TEST(ReplaceFile, RefusesAnythingButARegularFile) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(dir.File("folder"));
  struct Case {
    std::string path;
    const char* kind;
  } cases[] = {{fifo, "a FIFO"}, {dir.File("folder"), "a folder"}, {"/dev/null", "a device"}};
  for (const Case& c : cases) {
    const Status failure = ReplaceFile(c.path, "data");
    ASSERT_EQ(failure.code(), Status::Code::kCantCreate) << c.path;
    EXPECT_EQ(failure.message(), "'" + c.path + "' is " + c.kind + ", not a regular file: it is left as it is");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_empty(dir.File("folder")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A link to a device is a device too.
  fs::create_symlink("/dev/null", dir.File("null-link"));
  EXPECT_FALSE(ReplaceFile(dir.File("null-link"), "data").ok());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The chain resolves with each relative target read from its link's own folder:
// home/../dotfiles/settings.ini, then dotfiles/config/Cutter.INI. Both links must stay links, the
// real file gets the content, and its folder still holds one entry.
TEST(ReplaceFile, WritesThroughLinksToTheFileTheyName) {
  TempDir dir;
  fs::create_directories(dir.File("dotfiles/config"));
  const std::string real = dir.Write("dotfiles/config/Cutter.INI", std::string("old"));
  fs::create_directory(dir.File("home"));
  // home/Cutter.INI -> ../dotfiles/settings.ini -> config/Cutter.INI (relative links)
  fs::create_symlink("config/Cutter.INI", dir.File("dotfiles/settings.ini"));
  fs::create_symlink("../dotfiles/settings.ini", dir.File("home/Cutter.INI"));
  ASSERT_TRUE(ReplaceFile(dir.File("home/Cutter.INI"), "new").ok());
  EXPECT_TRUE(fs::is_symlink(dir.File("home/Cutter.INI")));
  EXPECT_TRUE(fs::is_symlink(dir.File("dotfiles/settings.ini")));
  EXPECT_EQ(Slurp(real), "new");
  EXPECT_EQ(EntriesIn(dir.File("dotfiles/config")), 1u);
  // A link to a file that does not exist yet creates that file.
  fs::create_symlink(dir.File("dotfiles/later.ini"), dir.File("home/later.ini"));
  ASSERT_TRUE(ReplaceFile(dir.File("home/later.ini"), "made").ok());
  EXPECT_EQ(Slurp(dir.File("dotfiles/later.ini")), "made");
}

// Even a 0444 file is expected to be replaced, and the result keeps 0444. chown to 1234:5678 is
// only possible as root, so the owner is set and checked only then.
TEST(ReplaceFile, KeepsTheModeAndOwnerOfTheFileItReplaces) {
  TempDir dir;
  const std::string path = dir.Write("CUT4FIG.IDX", std::string("old"));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
  }
  ASSERT_TRUE(ReplaceFile(path, "new").ok());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
  EXPECT_EQ(Slurp(path), "new");
  // A new file gets the usual mode: 0666 less the umask.
  const mode_t mask = umask(022);
  ASSERT_TRUE(ReplaceFile(dir.File("fresh"), "x").ok());
  umask(mask);
  ASSERT_EQ(stat(dir.File("fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Only ".Cutter.INI.tmp.Ab12Cd" must go, being a temporary of the target with an old time. The
// other-named temporary, the backup and the temporary with a current time must all stay.
TEST(ReplaceFile, RemovesTemporaryFilesThatAKilledWriterLeft) {
  TempDir dir;
  const std::string stale = dir.Write(".Cutter.INI.tmp.Ab12Cd", std::string("half"));
  // utimes takes access then modification time; both are set to the same far-past second.
  const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes(stale.c_str(), old), 0);
  // Files of the user's own are never touched, nor another file's temporary
  // files, nor one that may still be being written.
  const std::string backup = dir.Write("Cutter.INI.backup", std::string("mine"));
  const std::string other = dir.Write(".Other.INI.tmp.Ab12Cd", std::string("other"));
  ASSERT_EQ(utimes(other.c_str(), old), 0);
  const std::string fresh = dir.Write(".Cutter.INI.tmp.Zz99Yy", std::string("being written"));
  ASSERT_TRUE(ReplaceFile(dir.File("Cutter.INI"), "[Settings]\nType=1\n").ok());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(backup));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(fresh));
}

// The folder is 0555, so no entry can be added to or removed from it, while the file itself is
// 0666. The calls run through AsUnprivilegedUser, and EXPECT_TRUE checks what each lambda returns.
TEST(ReplaceFile, AFolderThatMayNotBeWritten) {
  TempDir dir;
  const std::string folder = dir.File("locked");
  fs::create_directory(folder);
  const std::string path = dir.Write("locked/Cutter.INI", std::string("[Settings]\nType=1\n"));
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  // Without the fallback the file stays as it was and the message says so.
  EXPECT_TRUE(shelfkey::testing::AsUnprivilegedUser([&] {
    const Status failure = ReplaceFile(path, "[Settings]\nType=0\n");
    return !failure.ok() && failure.message().starts_with("cannot replace '" + path + "': ");
  }));
  EXPECT_EQ(Slurp(path), "[Settings]\nType=1\n");
  // With it, a writable file is rewritten in place, shorter or longer.
  EXPECT_TRUE(shelfkey::testing::AsUnprivilegedUser(
      [&] { return ReplaceFile(path, "[S]\nT=0\n", {.inPlaceFallback = true}).ok(); }));
  EXPECT_EQ(Slurp(path), "[S]\nT=0\n");
  EXPECT_TRUE(shelfkey::testing::AsUnprivilegedUser(
      [&] { return ReplaceFile(path, "[Settings]\nType=-1\n", {.inPlaceFallback = true}).ok(); }));
  EXPECT_EQ(Slurp(path), "[Settings]\nType=-1\n");
  // A new file in that folder cannot be made at all.
  EXPECT_TRUE(shelfkey::testing::AsUnprivilegedUser([&] {
    // A new file needs an entry in the folder, which the fallback cannot give. The message
    // therefore begins "cannot create" rather than "cannot replace".
    const Status failure = ReplaceFile(folder + "/new.idx", "x", {.inPlaceFallback = true});
    return !failure.ok() && failure.message().starts_with("cannot create '" + folder + "/new.idx': ");
  }));
  // The folder's mode is restored before counting. One entry means only Cutter.INI is there and no
  // temporary stayed.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST(ReadWholeFile, SaysWhyAFileCannotBeRead) {
  TempDir dir;
  std::vector<unsigned char> bytes;
  const std::string text = dir.Write("t.txt", std::string("abc"));
  EXPECT_TRUE(ReadWholeFile(text, bytes).ok());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
  // A missing file maps to kNotFound with ENOENT, and the message ends with strerror's text. A
  // folder maps to kIoError with EISDIR.
  const Status missing = ReadWholeFile(dir.File("none"), bytes);
  EXPECT_EQ(missing.code(), Status::Code::kNotFound);
  EXPECT_EQ(missing.systemError(), ENOENT);
  EXPECT_EQ(missing.message(), "cannot open '" + dir.File("none") + "': " + std::strerror(ENOENT));
  const Status folder = ReadWholeFile(dir.path().string(), bytes);
  EXPECT_EQ(folder.code(), Status::Code::kIoError);
  EXPECT_EQ(folder.systemError(), EISDIR);
  // An input refuses a folder before anything is read from it; "-" is the stream given.
  InputFile input;
  EXPECT_EQ(input.Open(dir.path().string(), stdin).message(),
            "cannot read '" + dir.path().string() + "': " + std::strerror(EISDIR));
  ASSERT_TRUE(input.Open("-", stdin).ok());
  EXPECT_EQ(input.get(), stdin);
  ASSERT_TRUE(input.Open(text, stdin).ok());
  EXPECT_EQ(input.KnownSize(), 3u);
  // The same file under two names; a file is not another.
  fs::create_symlink(text, dir.File("link"));
  EXPECT_TRUE(IsSameFile(text, stdin, dir.File("link")));
  EXPECT_FALSE(IsSameFile(text, stdin, dir.File("none")));
}

}  // namespace
}  // namespace shelfkey::files
