#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/linux_platform.h"
#include "other_user.h"
#include "temp_dir.h"

namespace cutter::platform {
namespace {

using shelfkey::testing::Slurp;

std::string Probe(const std::string& args) {
  const std::string command = std::string(SETTINGS_PROBE) + " " + args;
  std::FILE* p = popen(command.c_str(), "r");
  char buf[64] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  return std::string(buf, n);
}

TEST(IniProfileStore, RoundTripThroughAFreshProcess) {
  shelfkey::testing::TempDir dir;
  const std::string folder = dir.File("config/deeper");  // created on the first write
  IniProfileStore store(folder);
  EXPECT_EQ(store.ReadInt("Settings", "Type", 0, "Cutter.INI"), 0);
  ASSERT_TRUE(store.WriteString("Settings", "Type", "1", "Cutter.INI"));
  EXPECT_EQ(Slurp(folder + "/Cutter.INI"), "[Settings]\nType=1\n");
  EXPECT_EQ(Probe(folder + " get Cutter.INI Settings Type"), "1\n");
  EXPECT_EQ(Probe(folder + " set Cutter.INI Settings Type -1"), "");
  EXPECT_EQ(store.ReadInt("Settings", "Type", 0, "Cutter.INI"), -1);
  EXPECT_EQ(Slurp(folder + "/Cutter.INI"), "[Settings]\nType=-1\n");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST(IniProfileStore, KeepsEverythingElseInTheFile) {
  shelfkey::testing::TempDir dir;
  const std::string before =
      "; written by hand\r\n[Other]\r\nType=9\r\nName = x\r\n\r\n[settings]\r\n  type = 3 \r\nWidth=5\r\n\r\n[Last]\r\nA=1";
  dir.Write("Cutter.INI", before);
  IniProfileStore store(dir.path().string());
  EXPECT_EQ(store.ReadInt("Settings", "Type", 0, "Cutter.INI"), 3);
  ASSERT_TRUE(store.WriteString("Settings", "Type", "0", "Cutter.INI"));
  EXPECT_EQ(Slurp(dir.File("Cutter.INI")),
            "; written by hand\r\n[Other]\r\nType=9\r\nName = x\r\n\r\n[settings]\r\nType=0\r\nWidth=5\r\n\r\n"
            "[Last]\r\nA=1");
  // A missing entry goes at the end of its section; a missing section at the end.
  ASSERT_TRUE(store.WriteString("Last", "B", "2", "Cutter.INI"));
  ASSERT_TRUE(store.WriteString("New", "C", "3", "Cutter.INI"));
  EXPECT_EQ(Slurp(dir.File("Cutter.INI")),
            "; written by hand\r\n[Other]\r\nType=9\r\nName = x\r\n\r\n[settings]\r\nType=0\r\nWidth=5\r\n\r\n"
            "[Last]\r\nA=1\r\nB=2\r\n\r\n[New]\r\nC=3\r\n");
  EXPECT_EQ(store.ReadInt("Other", "Type", 0, "Cutter.INI"), 9);
}

TEST(IniProfileStore, UnreadableValuesGiveTheDefault) {
  struct Case {
    const char* file;
    int expected;
  } cases[] = {
      {"[Settings]\nType=abc\n", 0},       {"[Settings]\nType=\n", 0},
      {"[Settings]\nType=12abc\n", 12},    {"[Settings]\nType= -7 \n", -7},
      {"[Settings]\nType=+4\n", 4},        {"[Settings]\nType=99999999999\n", 0},
      {"[Settings]\nKind=1\n", 0},         {"[Other]\nType=1\n", 0},
      {"Type=1\n", 0},                     {"\x01\xFF\xFE garbage\n[Settings\nType=1", 0},
      {"[Settings]\nType=1\n[Settings]\nType=2\n", 1},
  };
  shelfkey::testing::TempDir dir;
  IniProfileStore store(dir.path().string());
  for (const Case& c : cases) {
    dir.Write("Cutter.INI", std::string(c.file));
    EXPECT_EQ(store.ReadInt("Settings", "Type", 0, "Cutter.INI"), c.expected) << c.file;
  }
  EXPECT_EQ(store.ReadInt("Settings", "Type", 0, "Missing.INI"), 0);
}

TEST(IniProfileStore, TextEntriesRoundTrip) {
  shelfkey::testing::TempDir dir;
  IniProfileStore store(dir.path().string());
  EXPECT_EQ(store.ReadString("Settings", "ShelfList", "none", "Cutter.INI"), "none") << "no file";
  dir.Write("Cutter.INI", std::string("[Settings]\nType=2\n"));
  EXPECT_EQ(store.ReadString("Settings", "ShelfList", "none", "Cutter.INI"), "none") << "no entry";
  // A path with spaces, an equals sign and letters beyond ASCII comes back whole.
  const std::string path = "/home/ann/Shelf lists/main=1 \xC3\x85ngstr\xC3\xB6m.db";
  ASSERT_TRUE(store.WriteString("Settings", "ShelfList", path, "Cutter.INI"));
  ASSERT_TRUE(store.WriteString("Settings", "ShelfClass", "", "Cutter.INI"));
  EXPECT_EQ(store.ReadString("Settings", "ShelfList", "", "Cutter.INI"), path);
  EXPECT_EQ(store.ReadString("settings", "shelfclass", "x", "Cutter.INI"), "") << "an empty value is a value";
  EXPECT_EQ(store.ReadInt("Settings", "Type", 0, "Cutter.INI"), 2) << "the entries beside it are kept";
}

TEST(IniProfileStore, FailedWritesLoseNothing) {
  shelfkey::testing::TempDir dir;
  // The file's name is taken by a folder: the write fails, nothing crashes.
  std::filesystem::create_directories(dir.File("Cutter.INI/inside"));
  IniProfileStore store(dir.path().string());
  EXPECT_FALSE(store.WriteString("Settings", "Type", "1", "Cutter.INI"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("Cutter.INI/inside")));
  // The settings folder cannot be made: a file stands in its way.
  dir.Write("file", std::string("x"));
  IniProfileStore blocked(dir.File("file/config"));
  EXPECT_FALSE(blocked.WriteString("Settings", "Type", "1", "Cutter.INI"));
  EXPECT_EQ(blocked.ReadInt("Settings", "Type", 0, "Cutter.INI"), 0);

  // Neither the file nor its folder may be written.
  const std::string folder = dir.File("readonly");
  std::filesystem::create_directories(folder);
  IniProfileStore readonly(folder);
  ASSERT_TRUE(readonly.WriteString("Settings", "Type", "1", "Cutter.INI"));
  chmod((folder + "/Cutter.INI").c_str(), 0444);
  chmod(folder.c_str(), 0555);
  EXPECT_TRUE(shelfkey::testing::AsUnprivilegedUser(
      [&] { return !readonly.WriteString("Settings", "Type", "0", "Cutter.INI"); }));
  EXPECT_EQ(Slurp(folder + "/Cutter.INI"), "[Settings]\nType=1\n");
  chmod(folder.c_str(), 0755);
}

TEST(IniProfileStore, AFileInAFolderThatMayNotBeWrittenIsStillSaved) {
  shelfkey::testing::TempDir dir;
  const std::string folder = dir.File("shared");
  std::filesystem::create_directories(folder);
  const std::string path = dir.Write("shared/Cutter.INI", std::string("[Settings]\nType=1\n"));
  chmod(path.c_str(), 0666);
  chmod(folder.c_str(), 0555);
  IniProfileStore store(folder);
  EXPECT_TRUE(shelfkey::testing::AsUnprivilegedUser(
      [&] { return store.WriteString("Settings", "Type", "0", "Cutter.INI"); }));
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(Slurp(path), "[Settings]\nType=0\n");
}

TEST(IniProfileStore, KeepsAByteOrderMark) {
  shelfkey::testing::TempDir dir;
  dir.Write("Cutter.INI", std::string("\xEF\xBB\xBF[Settings]\r\nType=1\r\n"));
  IniProfileStore store(dir.path().string());
  EXPECT_EQ(store.ReadInt("Settings", "Type", 0, "Cutter.INI"), 1);
  ASSERT_TRUE(store.WriteString("Settings", "Type", "0", "Cutter.INI"));
  EXPECT_EQ(Slurp(dir.File("Cutter.INI")), "\xEF\xBB\xBF[Settings]\r\nType=0\r\n");
}

TEST(IniProfileStore, WritesThroughALinkAndLeavesNoLitter) {
  shelfkey::testing::TempDir dir;
  std::filesystem::create_directories(dir.File("dotfiles"));
  std::filesystem::create_directories(dir.File("config"));
  const std::string real = dir.Write("dotfiles/Cutter.INI", std::string("[Settings]\nType=0\n"));
  std::filesystem::create_symlink(real, dir.File("config/Cutter.INI"));
  // What a save that was killed half-way left behind.
  const std::string stale = dir.Write("dotfiles/.Cutter.INI.tmp.q1W2e3", std::string("[Sett"));
  const struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes(stale.c_str(), old), 0);

  IniProfileStore store(dir.File("config"));
  ASSERT_TRUE(store.WriteString("Settings", "Type", "1", "Cutter.INI"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("config/Cutter.INI")));
  EXPECT_EQ(Slurp(real), "[Settings]\nType=1\n");
  EXPECT_EQ(store.ReadInt("Settings", "Type", 0, "Cutter.INI"), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("dotfiles")), {}), 1);
}

TEST(IniProfileStore, DefaultFolderFollowsXdg) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string savedValue = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
  EXPECT_EQ(IniProfileStore::DefaultFolder(), "/tmp/xdg-here");
  unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (home != nullptr) {
    EXPECT_EQ(IniProfileStore::DefaultFolder(), std::string(home) + "/.config");
  }
  // Relative folders would put the settings wherever the program runs.
  const std::string savedHome = home != nullptr ? home : "";
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  setenv("HOME", "relhome", 1);
  const std::string folder = IniProfileStore::DefaultFolder();
  EXPECT_EQ(folder.front(), '/') << folder;
  EXPECT_EQ(folder.find("relhome"), std::string::npos) << folder;
  if (home != nullptr) setenv("HOME", savedHome.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  if (saved) setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
}

}  // namespace
}  // namespace cutter::platform
