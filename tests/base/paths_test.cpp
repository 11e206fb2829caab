// The folders of the Linux rules: settings, tables and their search order.
#include "base/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace shelfkey::paths {
namespace {

// Sets environment variables (nullopt: unsets them) for as long as it lives.
class Environment {
 public:
  // For each name, the current value is saved before the new one is set, with nullopt when the
  // name was unset. The destructor puts each saved value back, unsetting those that were unset.
  explicit Environment(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      Set(name, value);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) Set(name, value);
  }

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      // The overwrite flag 1 replaces a value already set.
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// The real user's home from the password database. It is the expected fallback when HOME is unset
// or relative.
std::string AccountHome() { return getpwuid(getuid())->pw_dir; }

// Each case's Environment lives for one loop pass, so its values never reach the next case. In
// case two, settings is XDG_CONFIG_HOME as given and tables is XDG_DATA_HOME plus
// "/cutter/tables". The legacy folder is expected empty here.
TEST(Paths, SettingsAndUserTablesFollowTheXdgRules) {
  struct Case {
    std::optional<std::string> home, config, data;
    std::string settings, tables;
  } cases[] = {
      {"/home/ann", std::nullopt, std::nullopt, "/home/ann/.config", "/home/ann/.local/share/cutter/tables"},
      {"/home/ann", "/etc/ann", "/srv/ann", "/etc/ann", "/srv/ann/cutter/tables"},
      // Relative values are ignored; without an absolute HOME, the account's home.
      {"/home/ann", "conf", "data", "/home/ann/.config", "/home/ann/.local/share/cutter/tables"},
      {"relative", std::nullopt, std::nullopt, AccountHome() + "/.config",
       AccountHome() + "/.local/share/cutter/tables"},
      {std::nullopt, std::nullopt, std::nullopt, AccountHome() + "/.config",
       AccountHome() + "/.local/share/cutter/tables"},
  };
  for (const Case& c : cases) {
    Environment env({{"HOME", c.home}, {"XDG_CONFIG_HOME", c.config}, {"XDG_DATA_HOME", c.data}});
    EXPECT_EQ(SettingsFolder(), c.settings);
    EXPECT_EQ(UserTablesFolder(), c.tables);
  }
  EXPECT_EQ(LegacySettingsFolder(), "");
}

TEST(Paths, TheProgramAndTheTablesInstalledBesideIt) {
  const std::string self = ProgramFile();
  // equivalent compares the files themselves, so a link or another spelling of the program's path
  // still matches.
  EXPECT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe"));
  EXPECT_EQ(ProgramFolder(), std::filesystem::path(self).parent_path().string());
  // <bin>/../share/cutter/tables, from the folder the program is in.
  EXPECT_EQ(InstalledTablesFolder(),
            (std::filesystem::path(ProgramFolder()).parent_path() / "share/cutter/tables").string());
  Environment env({{"XDG_DATA_HOME", std::optional<std::string>("/srv/ann")}});
  // The search order is the current folder, then the user's tables folder, then the installed one.
  // Join drops a "." folder and never doubles "/", even after the root.
  EXPECT_EQ(TableFolders(), (std::vector<std::string>{".", "/srv/ann/cutter/tables", InstalledTablesFolder()}));
  EXPECT_EQ(Join(".", "CUT4FIG.IDX"), "CUT4FIG.IDX");
  EXPECT_EQ(Join("/srv", "CUT4FIG.IDX"), "/srv/CUT4FIG.IDX");
  EXPECT_EQ(Join("/", "CUT4FIG.IDX"), "/CUT4FIG.IDX");
}

// Folder "a" does not exist at first. LocateTable then returns an empty path with every folder in
// tried, and LaunchFolder falls back to the installed folder when neither name is found.
TEST(Paths, TablesAreFoundInOrderAndTheLauncherPrefersTheUsersFolder) {
  shelfkey::testing::TempDir dir;
  std::filesystem::create_directories(dir.File("data/cutter/tables"));
  Environment env({{"XDG_DATA_HOME", std::optional<std::string>(dir.File("data"))}});
  const std::string user = dir.File("data/cutter/tables");
  const std::vector<std::string> folders{dir.File("a"), user};
  constexpr std::string_view kNames[] = {"CUT4FIG.IDX", "CS4FIG.IDX"};

  TableLocation none = LocateTable("CUT4FIG.IDX", folders);
  EXPECT_EQ(none.path, "");
  EXPECT_EQ(none.tried, folders);
  EXPECT_EQ(LaunchFolder(kNames), InstalledTablesFolder());

  // Anything of that name counts, even a folder: its reader says what is wrong.
  std::filesystem::create_directories(dir.File("data/cutter/tables/CS4FIG.IDX"));
  EXPECT_EQ(LocateTable("CS4FIG.IDX", folders).path, user + "/CS4FIG.IDX");
  EXPECT_EQ(LaunchFolder(kNames), user);

  std::filesystem::create_directories(dir.File("a"));
  dir.Write("a/CS4FIG.IDX", std::string("x"));
  // Once a/CS4FIG.IDX exists, the earlier folder wins and the search stops there, so tried holds
  // one folder.
  const TableLocation first = LocateTable("CS4FIG.IDX", folders);
  EXPECT_EQ(first.path, dir.File("a") + "/CS4FIG.IDX");
  EXPECT_EQ(first.tried.size(), 1u);
}

}  // namespace
}  // namespace shelfkey::paths
