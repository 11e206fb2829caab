// shelfkey marc on records of our own: the report, its statuses and counts,
// its options and its errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "example_index.h"
#include "marc_records.h"
#include "run_cli.h"
#include "temp_dir.h"

namespace shelfkey::cli {
namespace {

using testing::MakeRecord;
using testing::RunCli;

class MarcCommand : public ::testing::Test {
 protected:
  MarcCommand() { index_ = dir_.Write("CUT4FIG.IDX", testing::kExampleIndex); }
  std::string File(const std::string& bytes) { return dir_.Write("records.mrc", bytes); }
  // What 'shelfkey cutter' gives for a heading with the same table.
  std::string Cutter(const char* heading) {
    auto r = RunCli({"cutter", "--index", index_.c_str(), heading});
    return r.out.substr(0, r.out.size() - 1);
  }
  static std::vector<std::vector<std::string>> Rows(const std::string& tsv) { return testing::TsvRows(tsv); }

  testing::TempDir dir_;
  std::string index_;
};

TEST_F(MarcCommand, ReportsEveryRecordWithItsStatus) {
  const std::string file = File(
      MakeRecord({{"001", "rec1"}, {"100", "1 $aBront\xE8" "e, Charlotte,$d1816-1855."}}) +   // MARC-8
      MakeRecord({{"001", "rec2"}, {"100", "1 $aBaker, Ann"}}, 'a') + "\n" +
      MakeRecord({{"001", "rec3"}, {"500", "  $aA note"}}) +
      MakeRecord({{"001", "rec4"}, {"100", "1 $a\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"}}, 'a') +
      MakeRecord({{"001", "rec5"}}).substr(0, 20));
  auto r = RunCli({"marc", "--index", index_.c_str(), file.c_str()});
  EXPECT_EQ(r.status, 1) << r.err;
  const auto rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 6u) << r.out;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"file", "record", "offset", "control", "tag", "heading", "key",
                                               "cutter", "status", "message"}));
  EXPECT_EQ(rows[1][3], "rec1");
  EXPECT_EQ(rows[1][4], "100");
  EXPECT_EQ(rows[1][5], "Bronte\xCC\x88, Charlotte,");
  EXPECT_EQ(rows[1][6], "BRONTE CHARLOTTE");
  EXPECT_EQ(rows[1][7], Cutter("Bront\xC3\xAB, Charlotte"));
  EXPECT_EQ(rows[1][8], "ok");
  EXPECT_EQ(rows[2][7], Cutter("Baker, Ann"));
  EXPECT_EQ(rows[3][8], "no-heading");
  EXPECT_EQ(rows[4][8], "no-latin-letter");
  EXPECT_EQ(rows[4][7], "");
  EXPECT_EQ(rows[5][8], "unreadable");
  EXPECT_NE(r.err.find("5 records read: 2 done, 2 skipped, 1 unreadable"), std::string::npos) << r.err;
}

TEST_F(MarcCommand, OptionsJsonWorkMarkHeadingAndCharset) {
  const std::string file = File(MakeRecord(
      {{"100", "1 $aBoswell, James"}, {"245", "14$aThe life of Samuel Johnson"}, {"600", "10$aJohnson, Samuel"}}, 'a'));
  auto r = RunCli({"marc", "--index", index_.c_str(), "--work-mark", "--json", file.c_str()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"cutter\":\"" + Cutter("Boswell, James") + "l\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"record\":1,\"offset\":0"), std::string::npos) << r.out;
  r = RunCli({"marc", "--index", index_.c_str(), "--heading", "600$a", file.c_str()});
  EXPECT_EQ(Rows(r.out)[1][5], "Johnson, Samuel");
  EXPECT_EQ(Rows(r.out)[1][7], Cutter("Johnson, Samuel"));

  // A record whose leader says MARC-8 while its bytes are UTF-8.
  const std::string lying = File(MakeRecord({{"100", "1 $aBr\xC3\xB6nte"}}));
  r = RunCli({"marc", "--index", index_.c_str(), lying.c_str()});
  EXPECT_EQ(Rows(r.out)[1][6], "BRONTE");
  EXPECT_NE(Rows(r.out)[1][9].find("read as UTF-8"), std::string::npos);
  r = RunCli({"marc", "--index", index_.c_str(), "--charset", "utf-8", lying.c_str()});
  EXPECT_EQ(Rows(r.out)[1][9], "") << "no warning when the character set is given";
}

TEST_F(MarcCommand, WritesEveryRecordBackWithItsNumber) {
  const std::string first = MakeRecord({{"001", "a"}, {"100", "1 $aBaker, Ann"}, {"245", "10$aTitle"}}, 'a');
  const std::string second = MakeRecord({{"001", "b"}, {"092", "  $bOLD"}, {"100", "1 $aScott"}}, 'a');
  const std::string third = MakeRecord({{"001", "c"}, {"500", "  $aNo heading"}}, 'a');
  const std::string cut = third.substr(0, 40);
  const std::string input = first + "\r\n" + second + third + cut;
  const std::string in = File(input);
  const std::string out = dir_.File("out.mrc");
  auto r = RunCli({"marc", "--index", index_.c_str(), "--write", out.c_str(), in.c_str()});
  EXPECT_EQ(r.status, 1) << r.err;
  const auto rows = Rows(r.out);
  EXPECT_NE(rows[1][9].find("092 $b added"), std::string::npos) << rows[1][9];
  EXPECT_NE(rows[2][9].find("which is kept"), std::string::npos) << rows[2][9];
  EXPECT_NE(rows[4][9].find("copied as it was"), std::string::npos) << rows[4][9];
  const std::string written = testing::Slurp(out);
  // The first record gained its field; everything after it is the input's own bytes.
  const std::string number = Cutter("Baker, Ann");
  ASSERT_EQ(written.size(), input.size() + 12 + 5 + number.size());  // entry; indicators, $b, number, end
  EXPECT_EQ(written.substr(written.size() - (input.size() - first.size())), input.substr(first.size()));
  EXPECT_NE(written.find(std::string("  \x1F" "b") + number + "\x1E\x1D"), std::string::npos);

  // --replace gives the second record the new number in place of the old field.
  r = RunCli({"marc", "--index", index_.c_str(), "--write", out.c_str(), "--replace", in.c_str()});
  EXPECT_NE(Rows(r.out)[2][9].find("092 replaced"), std::string::npos);
  const std::string replaced = testing::Slurp(out);
  EXPECT_EQ(replaced.find("OLD"), std::string::npos);
  EXPECT_NE(replaced.find(std::string("\x1F" "b") + Cutter("Scott")), std::string::npos);
}

// The LC table: no table file anywhere, 090 $b by default, the main entry
// else the title without its nonfiling characters.
TEST_F(MarcCommand, TheLcTableWritesItsCutterIn090) {
  const std::string input = MakeRecord({{"001", "a"}, {"100", "1 $aSadron, Pierre."}, {"245", "10$aTitle"}}, 'a') +
                            MakeRecord({{"001", "b"}, {"245", "04$aThe Quinn papers."}}, 'a') +
                            MakeRecord({{"001", "c"}, {"100", "1 $a\xCE\x9F\xCE\xBC\xCE\xB7\xCF\x81\xCE\xBF\xCF\x82"}}, 'a');
  const std::string in = File(input);
  const std::string out = dir_.File("out.mrc");
  testing::TempDir elsewhere;  // no table file in the folder it runs in
  testing::InFolder inFolder(elsewhere.path());
  auto r = RunCli({"marc", "--table", "lc", "--write", out.c_str(), in.c_str()});
  EXPECT_EQ(r.status, 1) << r.err;
  const auto rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1][6], "SADRON PIERRE");
  EXPECT_EQ(rows[1][7], ".S23");
  EXPECT_NE(rows[1][9].find("090 $b added"), std::string::npos) << rows[1][9];
  EXPECT_EQ(rows[2][7], ".Q56");
  EXPECT_EQ(rows[3][8], "no-latin-letter");
  const std::string written = testing::Slurp(out);
  EXPECT_NE(written.find("0900009"), std::string::npos);  // the new directory entry: 090, 9 bytes
  EXPECT_NE(written.find("  \x1F" "b.S23\x1E\x1D"), std::string::npos);
  EXPECT_NE(written.find("  \x1F" "b.Q56\x1E\x1D"), std::string::npos);
  EXPECT_EQ(r.err.find("table index file"), std::string::npos) << r.err;
}

// Whole call numbers: the class from the record, the Cutter, the work mark
// (Dewey), the date; a record without a class is reported and left as it was.
TEST_F(MarcCommand, CallNumbersFromTheRecordsOwnClass) {
  const std::string lcRecords =
      MakeRecord({{"001", "a"}, {"050", "00$aQA76.73.J38$b.S55 2010"}, {"100", "1 $aSadron, Pierre."},
                  {"260", "  $aParis :$bX,$c1993."}}, 'a') +
      MakeRecord({{"001", "b"}, {"090", "  $aPR4034"}, {"100", "1 $aQuinn, Ann."}}, 'a') +
      MakeRecord({{"001", "c"}, {"100", "1 $aNo Class"}}, 'a');
  const std::string in = File(lcRecords);
  const std::string out = dir_.File("lc.mrc");
  auto r = RunCli({"marc", "--table", "lc", "--call-number", "--date", "--write", out.c_str(), in.c_str()});
  EXPECT_EQ(r.status, 1) << r.err;
  auto rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][8], "call_number");
  EXPECT_EQ(rows[1][8], "QA76.73.J38 S23 1993");  // the author's Cutter is the second
  EXPECT_EQ(rows[2][8], "PR4034.Q56");
  EXPECT_NE(rows[2][10].find("no date in 264, 260 or 008"), std::string::npos) << rows[2][10];
  EXPECT_EQ(rows[3][9], "no-class");
  EXPECT_NE(rows[3][10].find("no 050 or 090 $a"), std::string::npos);
  std::string written = testing::Slurp(out);
  EXPECT_NE(written.find("  \x1F" "aQA76.73.J38\x1F" "bS23 1993\x1E"), std::string::npos);
  EXPECT_TRUE(written.ends_with(MakeRecord({{"001", "c"}, {"100", "1 $aNo Class"}}, 'a')));  // unchanged
  EXPECT_NE(Rows(r.out)[2][10].find("the record has a 090, which is kept"), std::string::npos);

  // Dewey: work marks grow for the same author's other title in the class.
  const std::string deweyRecords =
      MakeRecord({{"082", "00$a823/.7$221"}, {"100", "1 $aBaker, Ann."}, {"245", "10$aPride."}}, 'a') +
      MakeRecord({{"082", "00$a823/.7$221"}, {"100", "1 $aBaker, Ann."}, {"245", "14$aThe persuasion."}}, 'a') +
      MakeRecord({{"082", "00$a823/.7$221"}, {"100", "1 $aBaker, Ann."}, {"245", "10$aPride."}}, 'a');
  r = RunCli({"marc", "--index", index_.c_str(), "--call-number", "--json", "--write", out.c_str(),
              File(deweyRecords).c_str()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string number = Cutter("Baker, Ann");
  for (const std::string& expected : {"823.7 " + number + "p", "823.7 " + number + "pe", "823.7 " + number + "p"}) {
    EXPECT_NE(r.out.find("\"call_number\":\"" + expected + "\""), std::string::npos) << expected << "\n" << r.out;
  }
  written = testing::Slurp(out);
  EXPECT_NE(written.find("\x1F" "a823.7\x1F" "b" + number + "pe\x1E"), std::string::npos);

  for (const std::vector<const char*>& args : {std::vector<const char*>{"marc", "--date", in.c_str()},
                                               {"marc", "--call-number", "--work-mark", in.c_str()}}) {
    EXPECT_EQ(RunCli(args).status, kExitUsage);
  }
}

TEST_F(MarcCommand, ErrorsBeforeAnyOutput) {
  const std::string good = File(MakeRecord({{"100", "1 $aBaker"}}));
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* message;
  } cases[] = {
      {{"marc"}, 64, "expected one or more MARC files"},
      {{"marc", "--heading", "001$a", good.c_str()}, 64, "--heading needs"},
      {{"marc", "--charset", "latin9", good.c_str()}, 64, "unknown character set"},
      {{"marc", "--input", "mrk", good.c_str()}, 64, "unknown input format"},
      {{"marc", "--index", index_.c_str(), "/no/such/file.mrc"}, 66, "file.mrc"},
      {{"marc", "--index", "/no/such/CUT4FIG.IDX", good.c_str()}, 66, "CUT4FIG.IDX"},
      {{"marc", "--table", "dewey", good.c_str()}, 64, "use 'cutter', 'sanborn' or 'lc'"},
      {{"marc", "--table", "lc", "--index", index_.c_str(), good.c_str()}, 64, "needs no --index"},
      {{"marc", "--table", "lc", "--work-mark", good.c_str()}, 64, "an LC call number has none"},
  };
  for (const Case& c : cases) {
    auto r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// MARCXML in and out: read with a real XML parser, the new field spliced
// into the text before the first field with a greater tag.
TEST_F(MarcCommand, MarcXmlInAndOut) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<marc:collection xmlns:marc=\"http://www.loc.gov/MARC21/slim\">\n"
      "  <marc:record>\n"
      "    <marc:leader>00000nam a2200000   4500</marc:leader>\n"
      "    <marc:controlfield tag=\"001\">x1</marc:controlfield>\n"
      "    <marc:datafield tag=\"100\" ind1=\"1\" ind2=\" \"><marc:subfield code=\"a\">Bront&#235;, Anne</marc:subfield>"
      "<marc:subfield code=\"d\">1820-1849</marc:subfield></marc:datafield>\n"
      "    <marc:datafield tag=\"245\" ind1=\"1\" ind2=\"4\"><marc:subfield code=\"a\">The tenant</marc:subfield></marc:datafield>\n"
      "  </marc:record>\n"
      "  <marc:record><marc:leader>00000nam a2200000   4500</marc:leader>"
      "<marc:datafield tag=\"500\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">Only a note</marc:subfield></marc:datafield>"
      "</marc:record>\n"
      "</marc:collection>\n";
  const std::string in = dir_.Write("records.xml", xml);
  const std::string out = dir_.File("out.xml");
  auto r = RunCli({"marc", "--index", index_.c_str(), "--work-mark", "--write", out.c_str(), in.c_str()});
  EXPECT_EQ(r.status, 1) << r.err;
  const auto rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  EXPECT_EQ(rows[1][3], "x1");
  EXPECT_EQ(rows[1][5], "Bront\xC3\xAB, Anne");
  const std::string number = Cutter("Bront\xC3\xAB, Anne") + "t";
  EXPECT_EQ(rows[1][7], number);
  EXPECT_EQ(rows[2][8], "no-heading");
  const std::string field = "<marc:datafield tag=\"092\" ind1=\" \" ind2=\" \"><marc:subfield code=\"b\">" + number +
                            "</marc:subfield></marc:datafield>";
  std::string expected = xml;
  expected.insert(expected.find("<marc:datafield tag=\"100\""), field);
  EXPECT_EQ(testing::Slurp(out), expected);

  // XML that breaks off: the records before the break are kept, the rest reported and copied.
  const std::string broken = dir_.Write("broken.xml", xml.substr(0, xml.find("<marc:record><marc:leader>") + 30));
  r = RunCli({"marc", "--index", index_.c_str(), "--write", out.c_str(), broken.c_str()});
  EXPECT_EQ(Rows(r.out)[1][8], "ok");
  EXPECT_EQ(Rows(r.out)[2][8], "unreadable");
  EXPECT_NE(Rows(r.out)[2][9].find("not well formed"), std::string::npos);
  EXPECT_EQ(testing::Slurp(out).substr(testing::Slurp(out).size() - 30), testing::Slurp(broken).substr(testing::Slurp(broken).size() - 30));
}

// MARC-in-JSON in and out: an array of records, records one after another,
// the new field spliced in as an element of the fields array, and a file
// that breaks off.
TEST_F(MarcCommand, MarcInJsonInAndOut) {
  const std::string first =
      "{\n  \"leader\": \"00000nam a2200000   4500\",\n  \"fields\": [\n"
      "    {\"001\": \"j1\"},\n"
      "    {\"100\": {\"ind1\": \"1\", \"ind2\": \" \", \"subfields\": [{\"a\": \"Bront\\u00eb, Anne\"}, {\"d\": \"1820-1849\"}]}},\n"
      "    {\"245\": {\"subfields\": [{\"a\": \"The \\\"tenant\\\"\"}], \"ind1\": \"1\", \"ind2\": \"4\"}}\n  ]\n}";
  const std::string second = "{\"fields\": [{\"500\": {\"ind1\": \" \", \"ind2\": \" \", \"subfields\": [{\"a\": \"A note\"}]}}], "
                              "\"leader\": \"00000nam a2200000   4500\"}";
  const std::string json = "[" + first + ",\n" + second + "]\n";
  const std::string in = dir_.Write("records.json", json);
  const std::string out = dir_.File("out.json");
  auto r = RunCli({"marc", "--index", index_.c_str(), "--work-mark", "--write", out.c_str(), in.c_str()});
  EXPECT_EQ(r.status, 1) << r.err;
  auto rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  EXPECT_EQ(rows[1][2], "1");
  EXPECT_EQ(rows[1][3], "j1");
  EXPECT_EQ(rows[1][5], "Bront\xC3\xAB, Anne");
  const std::string number = Cutter("Bront\xC3\xAB, Anne") + "t";
  EXPECT_EQ(rows[1][7], number);
  EXPECT_EQ(rows[2][2], std::to_string(1 + first.size() + 2));
  EXPECT_EQ(rows[2][8], "no-heading");
  std::string expected = json;
  expected.insert(expected.find("{\"100\""),
                  "{\"092\":{\"ind1\":\" \",\"ind2\":\" \",\"subfields\":[{\"b\":\"" + number + "\"}]}},");
  EXPECT_EQ(testing::Slurp(out), expected);

  // Records one after another, each on a line of its own, read alike.
  const std::string lines = dir_.Write("records.ndjson", second + "\n" + first + "\n");
  r = RunCli({"marc", "--index", index_.c_str(), lines.c_str()});
  rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  EXPECT_EQ(rows[1][8], "no-heading");
  EXPECT_EQ(rows[2][7], Cutter("Bront\xC3\xAB, Anne"));

  // A file that breaks off inside its second record: the first is kept, the
  // rest reported and copied as it was.
  const std::string broken = dir_.Write("broken.json", json.substr(0, json.size() - 20));
  r = RunCli({"marc", "--index", index_.c_str(), "--write", out.c_str(), broken.c_str()});
  rows = Rows(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  EXPECT_EQ(rows[1][8], "ok");
  EXPECT_EQ(rows[2][8], "unreadable");
  EXPECT_NE(rows[2][9].find("the file ends"), std::string::npos) << rows[2][9];
  const std::string written = testing::Slurp(out);
  EXPECT_EQ(written.substr(written.size() - 100), json.substr(json.size() - 120, 100));
}

// Real records of ../shared/marc, a case a line: the file, the record, and
// what the report must say of it.
TEST_F(MarcCommand, RealRecordsCaseByCase) {
  const std::filesystem::path root = std::filesystem::path(SOURCE_DIR).parent_path() / "shared" / "marc";
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "../shared/marc is not here: no real records";
  struct Case {
    const char* file;
    std::size_t record;
    const char* tag;
    const char* heading;
    const char* status;
    const char* message;  // a part of the message, or ""
  } cases[] = {
      {"pymarc/marc8.dat", 1, "100", "Tournier, Paul.", "ok", ""},                         // MARC-8
      {"pymarc/utf8_with_leader_flag.dat", 1, "100", "Tournier, Paul.", "ok", ""},         // UTF-8, leader says so
      {"pymarc/utf8_without_leader_flag.dat", 1, "100", "Tournier, Paul.", "ok", "bytes are UTF-8"},  // a lying leader
      {"pymarc/1251.dat", 1, "100", nullptr, "bad-text", "MARC-8 does not use"},           // Windows-1251
      {"marcperl/marc-charset-cyrillic.marc", 1, "110", "Yugoslavia.", "ok", ""},           // 880 fields ignored
      {"marcperl/marc-charset-cjk1.marc", 1, "100", "Taisho\xCC\x84, Tomizo\xCC\x84,", "ok", ""},  // MARC-8 macrons, after their letters
      {"pymarc/bad_records.mrc", 1, "245", "The pragmatic programmer : ", "ok", "do not end at a word boundary"},
      {"pymarc/bad_records.mrc", 4, "", "", "unreadable", "directory"},                     // the damaged one
      {"pymarc/bad_records.mrc", 6, "245", "The pragmatic programmer : ", "ok", ""},        // and the ones after it
      {"marc4j/marc-in-json.json", 1, "100", "Dylan, Bob,", "ok", ""},                      // MARC-in-JSON
      {"pymarc/batch.json", 2, "245", "White House", "ok", ""},                             // an array of records
      {"marc4j/illegal-marc-in-json.json", 1, "100", nullptr, "ok", "control character"},   // raw tabs in strings
      {"marc4j/marc-json.json", 1, "", "", "unreadable", "not well formed"},                // not MARC-in-JSON
  };
  for (const Case& c : cases) {
    const std::string path = (root / c.file).string();
    if (!std::filesystem::exists(path)) continue;
    auto r = RunCli({"marc", "--index", index_.c_str(), path.c_str()});
    const auto rows = Rows(r.out);
    ASSERT_GT(rows.size(), c.record) << c.file;
    const auto& row = rows[c.record];
    EXPECT_EQ(row[4], c.tag) << c.file << " " << c.record;
    if (c.heading != nullptr) {
      EXPECT_EQ(row[5], c.heading) << c.file << " " << c.record;
    }
    EXPECT_EQ(row[8], c.status) << c.file << " " << c.record << ": " << row[9];
    EXPECT_NE(row[9].find(c.message), std::string::npos) << c.file << " " << c.record << ": " << row[9];
    if (std::string(c.status) == "ok") {
      EXPECT_EQ(row[7], Cutter(row[5].c_str())) << c.file << ": the same number as shelfkey cutter gives";
    }
  }
}

// marc4j/pride-and-prejudice-fixed.mrc (../shared/marc): 383 real records
// written back; YAZ's own reader takes the output without a complaint.
TEST_F(MarcCommand, RealRecordsWrittenBackReadByYaz) {
  const std::filesystem::path records =
      std::filesystem::path(SOURCE_DIR).parent_path() / "shared" / "marc" / "marc4j" / "pride-and-prejudice-fixed.mrc";
  if (!std::filesystem::exists(records)) GTEST_SKIP() << "../shared/marc is not here: no real records";
  if (std::system("yaz-marcdump -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "yaz-marcdump is not installed";
  const std::string out = dir_.File("pp.mrc");
  const std::string path = records.string();
  auto r = RunCli({"marc", "--index", index_.c_str(), "--write", out.c_str(), path.c_str()});
  EXPECT_NE(r.err.find("383 records read"), std::string::npos) << r.err;
  const std::string dump = dir_.File("dump.txt");
  EXPECT_EQ(std::system(("yaz-marcdump -n '" + out + "' >'" + dump + "' 2>&1").c_str()), 0);
  EXPECT_EQ(testing::Slurp(dump), "") << "yaz-marcdump complained";
  EXPECT_EQ(std::system(("yaz-marcdump '" + out + "' | grep -c '^092' >'" + dump + "'").c_str()), 0);
  EXPECT_EQ(std::stoul(testing::Slurp(dump)), 381u);  // two records hold no Latin letter to file under
}

}  // namespace
}  // namespace shelfkey::cli
