// shelfkey marc on damaged records: never a wrong number reported as ok,
// never a record lost, never another field's bytes changed. Each record
// here is one of our own with the damage made by hand.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "example_index.h"
#include "marc_records.h"
#include "run_cli.h"
#include "temp_dir.h"

namespace shelfkey::cli {
namespace {

using testing::MakeRecord;
using testing::RunCli;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A record with 001, 100 and 245, the heading's directory entry being the second.
std::string Seuss() {
  return MakeRecord({{"001", "x1"}, {"100", "1 $aSeuss, Dr."}, {"245", "10$aGreen eggs and ham"}}, 'a');
}
constexpr std::size_t kSecondEntry = 24 + 12;  // where the 100's directory entry starts
constexpr std::size_t kSeussBase = 24 + 3 * 12 + 1;

std::string Changed(std::string record, std::size_t at, const std::string& bytes) {
  record.replace(at, bytes.size(), bytes);
  return record;
}

struct Expected {
  std::string status, heading, message;
  std::string written = "ok";  // its status with --write: a damaged record is written as it was
};

struct Case {
  const char* what;
  std::string input;
  std::vector<Expected> records;
};

class DamagedRecords : public ::testing::Test {
 protected:
  DamagedRecords() { index_ = dir_.Write("CUT4FIG.IDX", testing::kExampleIndex); }
  testing::TempDir dir_;
  std::string index_;
};

TEST_F(DamagedRecords, AreReportedForWhatTheyAreAndNeverGetAWrongNumber) {
  const std::string seuss = Seuss();
  const std::string baker = MakeRecord({{"001", "x2"}, {"100", "1 $aBaker, Ann"}}, 'a');
  const std::string barton = MakeRecord({{"001", "x3"}, {"100", "1 $aBarton, Sue"}}, 'a');
  std::string noTerminator = seuss;
  noTerminator.pop_back();
  std::string lineEnd = seuss;
  lineEnd.back() = '\n';
  const std::vector<Case> cases = {
      {"the directory's terminator gone: the leader's base address finds the fields",
       Changed(seuss, kSeussBase - 1, "\x1F"),
       {{"ok", "Seuss, Dr.", "no field terminator at the leader's base address", "not-written"}}},
      {"the 100's entry gives no length: no number from the 245", Changed(seuss, kSecondEntry + 3, "0000"),
       {{"bad-entry", "", "the directory entry of 100 cannot be read", "bad-entry"}}},
      {"the 100's entry points outside the record", Changed(seuss, kSecondEntry + 7, "99999"),
       {{"bad-entry", "", "the directory entry of 100 cannot be read", "bad-entry"}}},
      {"the 100's entry is not digits", Changed(seuss, kSecondEntry + 3, "0x15"),
       {{"bad-entry", "", "the directory entry of 100 cannot be read", "bad-entry"}}},
      {"the 100's entry points at other bytes", Changed(seuss, kSecondEntry + 7, "00001"),
       {{"bad-entry", "", "does not point at a whole field", "bad-entry"}}},
      {"a NUL in the heading", MakeRecord({{"100", std::string("1 $aZ\0immerman, Hans", 20)}}, 'a'),
       {{"bad-text", "Z immerman, Hans", "a NUL byte", "bad-text"}}},
      {"a record without its terminator: three records, none lost", noTerminator + baker + barton,
       {{"ok", "Seuss, Dr.", "no record terminator", "not-written"}, {"ok", "Baker, Ann", ""},
        {"ok", "Barton, Sue", ""}}},
      {"a line end where the terminator belongs", lineEnd + baker,
       {{"ok", "Seuss, Dr.", "no record terminator", "not-written"}, {"ok", "Baker, Ann", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = dir_.Write("in.mrc", c.input);
    const std::string out = dir_.File("out.mrc");
    const std::size_t n = c.records.size();
    for (const bool write : {false, true}) {
      std::vector<const char*> args = {"marc", "--index", index_.c_str(), in.c_str()};
      if (write) args.insert(args.end() - 1, {"--write", out.c_str()});
      const auto r = RunCli(args);
      const auto rows = testing::TsvRows(r.out);
      ASSERT_EQ(rows.size(), n + 1) << r.out;
      for (std::size_t i = 0; i < n; ++i) {
        const Expected& e = c.records[i];
        const std::string& status = write ? e.written : e.status;
        EXPECT_EQ(rows[i + 1][8], status) << r.out;
        if (!e.heading.empty()) {
          EXPECT_EQ(rows[i + 1][5], e.heading);
        }
        EXPECT_TRUE(Contains(rows[i + 1][9], e.message)) << rows[i + 1][9];
        if (e.status != "ok") {
          EXPECT_EQ(rows[i + 1][7], "") << "a number for a record that is not ok";
        }
      }
      EXPECT_TRUE(Contains(r.err, n == 1 ? std::string("1 record read") : std::to_string(n) + " records read"))
          << r.err;
      EXPECT_FALSE(Contains(r.out, std::string(1, '\0'))) << "a NUL in the report";
    }
    // Every record is in the output: those not done as they were, the
    // others with their numbers.
    const std::string written = testing::Slurp(out);
    std::size_t done = 0;
    for (const Expected& e : c.records) {
      if (e.written == "ok") ++done;
    }
    EXPECT_EQ(written.size(), c.input.size() + done * (12 + 5 + 4)) << "each number: an entry, indicators, $b, 4 bytes";
    if (done == 0) {
      EXPECT_EQ(written, c.input);
    }
  }
}

TEST_F(DamagedRecords, ANumberThatCannotGoInIsNotDone) {
  // --replace where another entry shares the bytes of the field replaced.
  std::string shared = MakeRecord({{"092", "  $bOLD"}, {"100", "1 $aBaker, Ann"}, {"500", "  $aA note"}}, 'a');
  shared = Changed(shared, 24 + 2 * 12 + 7, "00002");  // the 500 starts inside the 092
  // A record that the new field would take past 99,999 bytes.
  std::vector<std::pair<std::string, std::string>> fields = {{"100", "1 $aBaker, Ann"}};
  for (int i = 0; i < 11; ++i) fields.push_back({"500", "  $a" + std::string(9000, 'x')});
  fields.back().second += std::string(99990 - MakeRecord(fields, 'a').size(), 'y');
  const std::string large = MakeRecord(fields, 'a');
  ASSERT_EQ(large.size(), 99990u);
  for (const auto& [what, record, extra] : {std::tuple{"entries share the field's bytes", shared, "--replace"},
                                            std::tuple{"past 99,999 bytes", large, "--json"}}) {
    SCOPED_TRACE(what);
    const std::string in = dir_.Write("in.mrc", record);
    const std::string out = dir_.File("out.mrc");
    const auto r = RunCli({"marc", "--index", index_.c_str(), extra, "--write", out.c_str(), in.c_str()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.out, "not-written")) << r.out;
    EXPECT_TRUE(Contains(r.err, "1 record read: 0 done, 1 skipped")) << r.err;
    EXPECT_EQ(testing::Slurp(out), record);
  }
}

}  // namespace
}  // namespace shelfkey::cli
