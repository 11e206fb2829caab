#include "tables_setup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "example_index.h"
#include "shelfkey/index_file.h"
#include "temp_dir.h"

namespace cutter::setup {
namespace {

namespace fs = std::filesystem;
using shelfkey::testing::TempDir;

std::vector<unsigned char> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<unsigned char> kLibrary(shelfkey::testing::kExampleIndex.begin(),
                                          shelfkey::testing::kExampleIndex.end());

std::string Said(const std::vector<std::string>& said) {
  std::string all;
  for (const auto& line : said) all += line + "\n";
  return all;
}

TEST(TablesSetup, SampleTablesAreWellFormedAndKnownAsSamples) {
  TempDir dir;
  for (const char* name : kTableNames) {
    const auto bytes = SampleTable(name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(shelfkey::index::ReadIndex(bytes).ok()) << name;
    dir.Write(name, bytes);
    EXPECT_TRUE(IsSampleTable(dir.path() / name));
  }
  EXPECT_NE(SampleTable("CUT4FIG.IDX"), SampleTable("CS4FIG.IDX"));
  dir.Write("CUT4FIG.IDX", kLibrary);
  EXPECT_FALSE(IsSampleTable(dir.path() / "CUT4FIG.IDX"));
}

TEST(TablesSetup, SamplesOnlyWhereNoTableIsAndLibraryTablesNeverReplaced) {
  TempDir root, source, other;
  const fs::path tables = root.path() / "Cutter" / "Tables";
  std::vector<std::string> said;
  ASSERT_EQ(InstallTables({}, tables, said), shelfkey::kExitOk);
  EXPECT_TRUE(IsSampleTable(tables / "CUT4FIG.IDX"));
  EXPECT_TRUE(IsSampleTable(tables / "CS4FIG.IDX"));
  EXPECT_NE(Said(said).find("sample"), std::string::npos) << Said(said);

  // A library's table replaces the sample; the other name keeps its sample.
  source.Write("CUT4FIG.IDX", kLibrary);
  said.clear();
  ASSERT_EQ(InstallTables(source.path(), tables, said), shelfkey::kExitOk) << Said(said);
  EXPECT_EQ(Bytes(tables / "CUT4FIG.IDX"), kLibrary);
  EXPECT_TRUE(IsSampleTable(tables / "CS4FIG.IDX"));

  // Another library table of the same name does not replace it.
  other.Write("CUT4FIG.IDX", SampleTable("CS4FIG.IDX"));  // a well-formed table that differs
  said.clear();
  ASSERT_EQ(InstallTables(other.path(), tables, said), shelfkey::kExitOk);
  EXPECT_EQ(Bytes(tables / "CUT4FIG.IDX"), kLibrary);
  EXPECT_NE(Said(said).find("is kept"), std::string::npos) << Said(said);

  // Installing again without a source changes nothing.
  said.clear();
  ASSERT_EQ(InstallTables({}, tables, said), shelfkey::kExitOk);
  EXPECT_EQ(Bytes(tables / "CUT4FIG.IDX"), kLibrary);
}

TEST(TablesSetup, ADamagedTableStopsBeforeAnythingIsCopied) {
  TempDir root, source, empty;
  const fs::path tables = root.path() / "Tables";
  source.Write("CS4FIG.IDX", kLibrary);
  auto damaged = kLibrary;
  damaged.resize(damaged.size() - 3);
  source.Write("CUT4FIG.IDX", damaged);
  std::vector<std::string> said;
  EXPECT_EQ(InstallTables(source.path(), tables, said), shelfkey::kExitDataError);
  EXPECT_NE(Said(said).find("CUT4FIG.IDX' is damaged"), std::string::npos) << Said(said);
  EXPECT_FALSE(fs::exists(tables / "CS4FIG.IDX"));

  said.clear();
  EXPECT_EQ(InstallTables(empty.path(), tables, said), shelfkey::kExitNoInput);
  EXPECT_NE(Said(said).find("holds neither"), std::string::npos);
  EXPECT_FALSE(CheckTable(empty.path() / "CUT4FIG.IDX").ok());
}

TEST(TablesSetup, UninstallingRemovesOnlyTheSamples) {
  TempDir root;
  const fs::path tables = root.path() / "Tables";
  std::vector<std::string> said;
  ASSERT_EQ(InstallTables({}, tables, said), shelfkey::kExitOk);
  ASSERT_EQ(RemoveSampleTables(tables, said), shelfkey::kExitOk);
  EXPECT_FALSE(fs::exists(tables)) << "an emptied folder goes too";

  ASSERT_EQ(InstallTables({}, tables, said), shelfkey::kExitOk);
  std::ofstream(tables / "CUT4FIG.IDX", std::ios::binary)
      .write(reinterpret_cast<const char*>(kLibrary.data()), static_cast<std::streamsize>(kLibrary.size()));
  said.clear();
  ASSERT_EQ(RemoveSampleTables(tables, said), shelfkey::kExitOk);
  EXPECT_EQ(Bytes(tables / "CUT4FIG.IDX"), kLibrary);
  EXPECT_FALSE(fs::exists(tables / "CS4FIG.IDX"));
  EXPECT_NE(Said(said).find("is kept"), std::string::npos);
}

}  // namespace
}  // namespace cutter::setup
