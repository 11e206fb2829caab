// shelfkey marc on damaged records: never a wrong number reported as ok,
// never a record lost, never another field's bytes changed. Each record
// here is one of our own with the damage made by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// A long run of NUL bytes between records passes through in pieces, the
// records on either side read; the file is copied whole.
TEST_F(DamagedRecords, LongRunsOfStrayBytesPassThroughInPieces) {
  const std::string input = Seuss() + std::string(3u << 20, '\0') + MakeRecord({{"100", "1 $aBaker, Ann"}}, 'a');
  const std::string in = dir_.Write("in.mrc", input);
  const std::string out = dir_.File("out.mrc");
  const auto r = RunCli({"marc", "--index", index_.c_str(), "--write", out.c_str(), in.c_str()});
  const auto rows = testing::TsvRows(r.out);
  ASSERT_EQ(rows.size(), 6u) << r.out;  // the header, Seuss, three pieces of 1 MiB, Baker
  EXPECT_EQ(rows[1][8], "ok");
  for (int i = 2; i <= 4; ++i) EXPECT_TRUE(Contains(rows[static_cast<std::size_t>(i)][9], "a run of 1048576 NUL bytes"));
  EXPECT_EQ(rows[5][5], "Baker, Ann");
  EXPECT_EQ(rows[5][8], "ok");
  const std::string written = testing::Slurp(out);
  EXPECT_TRUE(Contains(written, "\x1E\x1D" + std::string(3u << 20, '\0') + "00"));
  EXPECT_EQ(std::count(written.begin(), written.end(), '\x1D'), 2);
}

// MARCXML: a break costs its record only, and the line is named; an
// external entity is never fetched and is said; a record that an entity
// made cannot take a field.
TEST_F(DamagedRecords, BrokenMarcXmlCostsOneRecordAndEntitiesAreSaid) {
  auto record = [](const std::string& heading) {
    return "<record><leader>00000nam a2200000 a 4500</leader><datafield tag=\"100\" ind1=\"1\" ind2=\" \">"
           "<subfield code=\"a\">" + heading + "</subfield></datafield></record>\n";
  };
  const std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE collection [ <!ENTITY ext SYSTEM \"file:///etc/hostname\"> <!ENTITY rec \"" +
      std::string("<record><leader>00000nam a2200000 a 4500</leader><datafield tag='100' ind1='1' ind2=' '>"
                  "<subfield code='a'>Zola, Emile</subfield></datafield></record>") +
      "\"> ]>\n"
      "<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n" +
      record("&ext;") + record("Baker &undefined; Ann") + record("Barton, Sue") + "&rec;\n" + record("Scott, Walter") +
      "</collection>\n";
  const std::string in = dir_.Write("in.xml", xml);
  const std::string out = dir_.File("out.xml");
  const auto r = RunCli({"marc", "--index", index_.c_str(), "--write", out.c_str(), in.c_str()});
  const auto rows = testing::TsvRows(r.out);
  ASSERT_EQ(rows.size(), 6u) << r.out;
  EXPECT_EQ(rows[1][8], "unreadable");
  EXPECT_TRUE(Contains(rows[1][9], "line 4: the external entity 'file:///etc/hostname' is not read")) << rows[1][9];
  EXPECT_EQ(rows[2][8], "unreadable");
  EXPECT_TRUE(Contains(rows[2][9], "the XML is not well formed: line 5: undefined entity")) << rows[2][9];
  EXPECT_EQ(rows[3][5], "Barton, Sue");
  EXPECT_EQ(rows[3][8], "ok");
  EXPECT_EQ(rows[4][5], "Zola, Emile");
  EXPECT_EQ(rows[4][8], "not-written");
  EXPECT_TRUE(Contains(rows[4][9], "made by an XML entity")) << rows[4][9];
  EXPECT_EQ(rows[5][5], "Scott, Walter");
  EXPECT_EQ(rows[5][8], "ok");
  // Every byte is kept, with two fields added inside their records.
  const std::string written = testing::Slurp(out);
  EXPECT_TRUE(Contains(written, "&rec;\n<record>"));
  EXPECT_TRUE(Contains(written, "4500</leader><datafield tag=\"092\" ind1=\" \" ind2=\" \"><subfield code=\"b\">"));
  EXPECT_EQ(written.find("<datafield tag=\"092\""), written.find("</leader><datafield tag=\"092\"") + 9);
}

// Files that cannot be read as MARC are said, with no output and no success.
TEST_F(DamagedRecords, FilesThatHoldNoRecordsOrUtf16AreSaid) {
  const std::string seuss = dir_.Write("ok.mrc", Seuss());
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("<collection/>")) utf16 += std::string{c, '\0'};
  const std::string cases[][3] = {
      {"empty.mrc", "", "'EMPTY' holds no MARC records"},
      {"page.html", "<html><body>Not found</body></html>\n", "'EMPTY' holds no MARC records"},
      {"none.json", "[]", "'EMPTY' holds no MARC records"},
      {"utf16.xml", utf16, "'EMPTY' is UTF-16 text"},
  };
  for (const auto& [name, text, message] : cases) {
    const std::string path = dir_.Write(name, text);
    std::string said = message;
    said.replace(said.find("EMPTY"), 5, path);
    const std::string out = dir_.File("out.mrc");
    std::filesystem::remove(out);
    const auto r = RunCli({"marc", "--index", index_.c_str(), "--write", out.c_str(), seuss.c_str(), path.c_str()});
    EXPECT_NE(r.status, 0) << name;
    EXPECT_TRUE(Contains(r.err, said)) << r.err;
    if (name == std::string("utf16.xml")) {
      EXPECT_EQ(r.status, 65);
      EXPECT_EQ(r.out, "") << "refused before any output";
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

}  // namespace
}  // namespace shelfkey::cli
