// On Windows: what shelfkey never writes over (its input, a read-only file,
// a device such as NUL or CON, a folder), and a file that it replaces,
// which keeps its attributes.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/wide.h"
#include "example_index.h"
#include "marc_records.h"
#include "run_cli.h"
#include "temp_dir.h"

namespace shelfkey::cli {
namespace {

using testing::RunCli;

// Each named output must be refused with exit status 73 and a message containing the case's
// reason. After all runs, the input, the read-only file and the folder are checked to be as they
// were.
TEST(WindowsFiles, WhatIsNeverWrittenOverIsLeftAsItWas) {
  testing::TempDir dir;
  const std::string index = dir.Write("CUT4FIG.IDX", testing::kExampleIndex);
  const std::string record = testing::MakeRecord({{"100", "1 $aBaker, Ann"}}, 'a');
  const std::string in = dir.Write("in.mrc", record);
  const std::string readOnly = dir.Write("readonly.mrc", std::string("old"));
  // The read-only attribute is what makes the "read-only" case refuse. It is reset to normal at
  // the end, after the content check.
  ASSERT_TRUE(SetFileAttributesW(shelfkey::Widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directory(dir.File("folder"));
  // ".\\in.mrc" is the input under another spelling. It expects the same refusal as the plain
  // name, so comparing path text alone would not pass.
  const std::string sameByOtherName = dir.File(".\\in.mrc");
  struct Case {
    std::string output;
    const char* message;
  };
  // "NUL" and "con.txt" are relative names, and "COM1" lies inside the temp folder. Windows treats
  // all three as devices whatever the folder or extension.
  const Case cases[] = {
      {in, "is a file being read"},
      {sameByOtherName, "is a file being read"},
      {readOnly, "read-only"},
      {"NUL", "names a device"},
      {"con.txt", "names a device"},
      {dir.File("COM1"), "names a device"},
      {dir.File("folder"), "is a folder"},
  };
  for (const Case& c : cases) {
    const auto r = RunCli({"marc", "--index", index.c_str(), "--write", c.output.c_str(), in.c_str()});
    EXPECT_EQ(r.status, 73) << c.output << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(testing::Slurp(in), record);
  EXPECT_EQ(testing::Slurp(readOnly), "old");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
  SetFileAttributesW(shelfkey::Widen(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Hidden and Archive are set before the run, and only Hidden is checked after it. The directory
// scan fails on any entry whose name still contains ".tmp.".
TEST(WindowsFiles, AReplacedFileKeepsItsAttributesAndNoTemporaryStays) {
  testing::TempDir dir;
  const std::string index = dir.Write("CUT4FIG.IDX", testing::kExampleIndex);
  const std::string in = dir.Write("in.mrc", testing::MakeRecord({{"100", "1 $aBaker, Ann"}}, 'a'));
  const std::string out = dir.Write("out.mrc", std::string("old"));
  ASSERT_TRUE(SetFileAttributesW(shelfkey::Widen(out).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const auto r = RunCli({"marc", "--index", index.c_str(), "--write", out.c_str(), in.c_str()});
  ASSERT_EQ(r.status, 0) << r.err;
  // "B167" can only come from shelfkey's new output, since the file held "old" before.
  EXPECT_NE(testing::Slurp(out).find("B167"), std::string::npos);
  EXPECT_TRUE(GetFileAttributesW(shelfkey::Widen(out).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace shelfkey::cli
