// shelfkey fit against a live catalogue: a real Zebra server on 127.0.0.1
// with records of our own, reached over Z39.50 and SRU, must give the same
// proposals as the same records read from a file; a catalogue that does not
// answer is one message and status 69, once its time limit has passed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "example_index.h"
#include "marc_records.h"
#include "run_cli.h"
#include "temp_dir.h"
#include "silent_listener.h"
#include "zebra_server.h"

namespace shelfkey::cli {
namespace {

using testing::MakeRecord;
using testing::RunCli;

// A class of 301 call numbers, more than one scan of the index gives, each
// whole in 050 $a: QA76.9.A20 Aaa, Al ... QA76.9.Y31 Yal, Al, and
// QA76.9.K99 Kzzy, Al.
std::string LargeClass() {
  std::string records;
  for (int i = 0; i < 300; ++i) {
    const char letter = static_cast<char>('A' + i / 12);
    const int j = i % 12;
    const std::string heading = std::string(1, letter) + "a" + static_cast<char>('a' + j) + ", Al";
    records += MakeRecord({{"050", "00$aQA76.9." + std::string(1, letter) + std::to_string(20 + j)},
                           {"100", "1 $a" + heading},
                           {"245", "10$aWork " + std::to_string(i)}},
                          'a');
  }
  return records + MakeRecord({{"050", "00$aQA76.9.K99"}, {"100", "1 $aKzzy, Al"}, {"245", "10$aLast"}}, 'a');
}

std::string Records() {
  return MakeRecord({{"050", "00$aPR4034$b.E5 1985"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aEmma"}}, 'a') +
         MakeRecord({{"050", "00$aPR4034$b.P7 1990"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aPride and prejudice"}},
                    'a') +
         MakeRecord({{"050", "00$aPR4034$b.S4 1995"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aSense and sensibility"}},
                    'a') +
         MakeRecord({{"050", "00$aPR4167$b.J3 1990"}, {"100", "1 $aBront\xC3\xAB, Charlotte"}, {"245", "10$aJane Eyre"}},
                    'a') +
         MakeRecord({{"082", "04$a823.7$bB167b"}, {"100", "1 $aBaker, Ann"}, {"245", "10$aBlue days"}}, 'a') +
         MakeRecord({{"082", "04$a823.7$bB285"}, {"100", "1 $aBarton, Sue"}, {"245", "10$aHouses"}}, 'a') +
         LargeClass();
}

class Catalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new testing::TempDir;
    server_ = new testing::ZebraServer(Records());
  }
  static void TearDownTestSuite() {
    delete server_;  // stops the server, also after a failed test
    delete files_;
  }
  void SetUp() override {
    if (!server_->why().empty()) GTEST_SKIP() << server_->why();
  }

  static testing::TempDir* files_;
  static testing::ZebraServer* server_;
};
testing::TempDir* Catalogue::files_ = nullptr;
testing::ZebraServer* Catalogue::server_ = nullptr;

TEST_F(Catalogue, Z3950AndSruGiveWhatTheSameRecordsInAFileGive) {
  const std::string file = files_->Write("records.mrc", Records());
  const std::string index = files_->Write("CUT4FIG.IDX", testing::kExampleIndex);
  const std::vector<std::vector<const char*>> requests = {
      {"--class", "PR4034", "--title", "Persuasion", "--date", "2001", "Austen, Jane"},  // between E5 and P7
      {"--class", "PR4034", "--title", "Emma", "--date", "1985", "Austen, Jane"},        // an edition
      {"--class", "PR4034", "Zola, Emile", "Abbot, Ann"},                                // the table's numbers
      {"--class", "PR4167", "--json", "Bront\xC3\xAB, Charlotte"},
      {"--class", "823.7", "-i", index.c_str(), "--title", "Ashes", "Baker, Ann", "Barnes, Tim"},  // Dewey
  };
  for (const auto& request : requests) {
    std::vector<const char*> args = {"fit", "-l", file.c_str()};
    args.insert(args.end(), request.begin(), request.end());
    const auto fromFile = RunCli(args);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    for (const std::string& address : {server_->Z3950(), server_->Sru()}) {
      args[2] = address.c_str();
      const auto fromCatalogue = RunCli(args);
      EXPECT_EQ(fromCatalogue.status, 0) << address << ": " << fromCatalogue.err;
      EXPECT_EQ(fromCatalogue.out, fromFile.out) << address << " " << request[1];
    }
  }
  // The comparison above means something: the file's answers are the fitted ones.
  const auto r = RunCli({"fit", "-l", server_->Z3950().c_str(), "--class", "PR4034", "--title", "Persuasion", "--date",
                         "2001", "Austen, Jane"});
  EXPECT_EQ(r.out,
            "PR4034.P4 2001\ttable\tAusten, Jane\n"
            "\tbefore\tPR4034.E5 1985\tAusten, Jane\tEmma\n"
            "\tafter\tPR4034.P7 1990\tAusten, Jane\tPride and prejudice\n"
            "\tnote\tthe works under PR4034 are Cuttered by their titles\n");
}

// A class of more call numbers than one scan gives is scanned until it
// ends: K99, far along it, is seen as taken, as a file of the records shows.
TEST_F(Catalogue, AClassLargerThanOneScanIsReadWhole) {
  const std::string file = files_->Write("records.mrc", Records());
  std::vector<const char*> args = {"fit", "-l", file.c_str(), "--class", "QA76.9", "Kzzz, Al"};
  const auto fromFile = RunCli(args);
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out.substr(0, fromFile.out.find('\t')), "QA76.9.K995") << fromFile.out;
  for (const std::string& address : {server_->Z3950(), server_->Sru()}) {
    args[2] = address.c_str();
    const auto fromCatalogue = RunCli(args);
    EXPECT_EQ(fromCatalogue.status, 0) << address << ": " << fromCatalogue.err;
    EXPECT_EQ(fromCatalogue.out, fromFile.out) << address;
  }
}

TEST_F(Catalogue, ABatchIsFittedAgainstTheCatalogue) {
  const std::string records = files_->Write(
      "new.mrc",
      MakeRecord({{"050", "00$aPR4034"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aWatsons"}, {"260", "  $c2005"}},
                 'a') +
          MakeRecord({{"050", "00$aPR4034"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aWorks"}, {"260", "  $c2005"}},
                     'a'));
  const auto r = RunCli({"marc", "--table", "lc", "--call-number", "--date", "-l", server_->Sru().c_str(),
                         records.c_str()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = testing::TsvRows(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  // Austen's works stand under their titles' Cutters (E5 Emma, P7 Pride and
  // prejudice, S4 Sense and sensibility): so do these, the second after the
  // first that the run gave.
  EXPECT_EQ(rows[1][8] + " " + rows[1][9], "PR4034.W3 2005 table");
  EXPECT_EQ(rows[2][8] + " " + rows[2][9], "PR4034.W6 2005 table");
}

TEST_F(Catalogue, AnIndexTheCatalogueLacksIsSaid) {
  const auto r = RunCli({"fit", "-l", server_->Z3950().c_str(), "--class", "PR4034", "--catalogue-index", "9999",
                         "Austen, Jane"});
  EXPECT_EQ(r.status, 69) << r.err;
  EXPECT_NE(r.err.find("cannot scan the catalogue " + server_->Z3950()), std::string::npos) << r.err;
}

// Needs no server: nothing listens, or a listener that never answers.
TEST(CatalogueUnreachable, IsOneMessageAndStatus69) {
  const int port = testing::FreePort();
  const std::string closed = "z3950://127.0.0.1:" + std::to_string(port) + "/Default";
  auto r = RunCli({"fit", "-l", closed.c_str(), "--class", "PR4034", "Austen, Jane"});
  EXPECT_EQ(r.status, 69);
  EXPECT_EQ(r.err, "shelfkey fit: cannot connect to the catalogue " + closed + ": Connect failed (tcp:127.0.0.1:" +
                       std::to_string(port) + ")\n");

  // A server that takes the connection and says nothing: the time limit ends it.
  const testing::SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  for (const char* scheme : {"z3950://", "sru://"}) {
    const std::string address = scheme + std::string("127.0.0.1:") + std::to_string(silent.port()) + "/Default";
    r = RunCli({"fit", "-l", address.c_str(), "--timeout", "1", "--class", "PR4034", "Austen, Jane"});
    EXPECT_EQ(r.status, 69) << address;
    EXPECT_NE(r.err.find("the catalogue " + address), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace shelfkey::cli
