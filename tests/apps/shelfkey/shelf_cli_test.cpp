// shelfkey shelf and shelfkey fit as a cataloguer runs them: a store filled
// from text and MARC, listed and checked, and call numbers fitted into it,
// as text and as JSON, with their errors and exit statuses.
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <thread>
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

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A command line, the status it must end with, and a part of its message.
struct Case {
  std::vector<const char*> args;
  int status;
  const char* message;
};
void ExpectOutcomes(std::span<const Case> cases) {
  for (const Case& c : cases) {
    auto r = RunCli(c.args);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(r.status, c.status) << line << ": " << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << line << ": " << r.err;
  }
}

class ShelfCommands : public ::testing::Test {
 protected:
  ShelfCommands() : store_(dir_.File("shelf.db")) {}

  // Fills the store with a few shelves of our own: Austen's works, a Brontë,
  // a computing class, and a Dewey number.
  void Fill() {
    const std::string text = dir_.Write("list.txt",
                                        "PR4034 .P7 1990\tAusten, Jane\tPride and prejudice\n"
                                        "PR4034 .E5 1985\tAusten, Jane\tEmma\n"
                                        "\n"
                                        "not a call number\n"
                                        "QA76.73 .C15 K47 1988\tKernighan, Brian\tThe C programming language\n");
    const std::string marc = dir_.Write(
        "records.mrc",
        MakeRecord({{"050", "00$aPR4167$b.J3 1990"}, {"100", "1 $aBront\xC3\xAB, Charlotte"}, {"245", "10$aJane Eyre"}},
                   'a') +
            MakeRecord({{"082", "04$a823.8"}, {"100", "1 $aNobody, Ann"}, {"245", "10$aA class alone"}}, 'a') +
            MakeRecord({{"082", "04$a823.7$bB285"}, {"100", "1 $aBarton, Sue"}, {"245", "10$aHouses"}}, 'a') +
            MakeRecord({{"082", "04$a823.7"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aEmma"},
                        {"852", "0 $h823.7$iAUS"}},
                       'a'));
    auto r = RunCli({"shelf", "import", store_.c_str(), text.c_str(), marc.c_str()});
    ASSERT_EQ(r.status, 1) << r.err;  // two things skipped
    EXPECT_TRUE(Contains(r.err, "list.txt: line 4: 'not a call number' is no call number")) << r.err;
    EXPECT_TRUE(Contains(r.err, "records.mrc: record 2: the record has no call number")) << r.err;
    EXPECT_TRUE(Contains(r.err, "6 call numbers added, 0 already in the shelf list, 2 skipped")) << r.err;
  }

  testing::TempDir dir_;
  std::string store_;
};

TEST_F(ShelfCommands, ImportListsInShelfOrderAndKeepsEachCallNumberOnce) {
  Fill();
  const std::string all =
      "823.7 AUS\tAusten, Jane\tEmma\n"
      "823.7 B285\tBarton, Sue\tHouses\n"
      "PR4034.E5 1985\tAusten, Jane\tEmma\n"
      "PR4034.P7 1990\tAusten, Jane\tPride and prejudice\n"
      "PR4167.J3 1990\tBront\xC3\xAB, Charlotte\tJane Eyre\n"
      "QA76.73.C15 K47 1988\tKernighan, Brian\tThe C programming language\n";
  auto r = RunCli({"shelf", "list", store_.c_str()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, all);

  r = RunCli({"shelf", "list", store_.c_str(), "--class", "PR4034"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "PR4034.E5 1985\tAusten, Jane\tEmma\nPR4034.P7 1990\tAusten, Jane\tPride and prejudice\n");

  // The same lines again, from standard input: nothing new.
  r = RunCli({"shelf", "import", store_.c_str(), "-"},
             "PR4034 .E5 1985\tAusten, Jane\tEmma\nPR4034.P7 1990\tAusten, Jane\tPride and prejudice\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "0 call numbers added, 2 already in the shelf list, 0 skipped")) << r.err;
  EXPECT_EQ(RunCli({"shelf", "list", store_.c_str()}).out, all);

  // --field: only the 050s of the same records.
  const std::string only = dir_.File("only050.db");
  r = RunCli({"shelf", "import", "--field", "050", only.c_str(), dir_.File("records.mrc").c_str()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(RunCli({"shelf", "list", only.c_str()}).out, "PR4167.J3 1990\tBront\xC3\xAB, Charlotte\tJane Eyre\n");

  // --dry-run: read and said, nothing written, no store made.
  const std::string none = dir_.File("none.db");
  r = RunCli({"shelf", "import", "--dry-run", store_.c_str(), none.c_str(), "-"}, "QA76 .A1\tAnn\tOne\nnot one\n");
  EXPECT_EQ(r.status, 66) << r.err;  // none.db is read as an input: it does not exist
  r = RunCli({"shelf", "import", "--dry-run", none.c_str(), "-"}, "QA76 .A1\tAnn\tOne\nnot one\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(Contains(r.err, "line 2: 'not one' is no call number")) << r.err;
  EXPECT_TRUE(Contains(r.err, "1 call number read, 1 skipped; nothing written (--dry-run)")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(none));
  r = RunCli({"shelf", "import", "--dry-run", store_.c_str(), "-"}, "QA1 .B2\tBob\tTwo\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(RunCli({"shelf", "list", store_.c_str()}).out, all);
}

// What an import reads as it is meant: every item subfield, text mended and
// said, the same work written otherwise once, and records of no work left out.
TEST_F(ShelfCommands, ImportReadsWhatIsMeantAndSaysWhatItMended) {
  const std::string marc = dir_.Write(
      "holdings.mrc",
      MakeRecord({{"100", "1 $aSmith, Al"}, {"245", "10$aJava"}, {"852", "0 $hQA76.73$i.J38$iS55 2010"}}, 'a') +
          MakeRecord({{"852", "0 $hQA1$i.B2"}}, 'a'));  // holdings alone: no work to tell
  const std::string text = dir_.Write("list.txt", std::string("\xEF\xBB\xBFQA76 .A1\tAnn\tOne\n"
                                                              "QA76 .B2\tB\xFFob\tTwo\n"
                                                              "QA76 .C3\tCy\0\tThree\textra\tmore\n"
                                                              "PR4034 .P7 1990\tAusten, Jane\tPride and prejudice\n"
                                                              "PR4034 .P7 1990\tAusten, Jane,\tPride and prejudice /\n",
                                                              169));
  auto r = RunCli({"shelf", "import", store_.c_str(), marc.c_str(), text.c_str()});
  EXPECT_EQ(r.status, 1) << r.err;  // the holdings record
  EXPECT_TRUE(Contains(r.err, "record 2: the record has no heading or title")) << r.err;
  EXPECT_TRUE(Contains(r.err, "line 2: added, with 1 byte that is no UTF-8 replaced by U+FFFD")) << r.err;
  EXPECT_TRUE(Contains(r.err, "line 3: added, with 1 NUL byte removed; 2 columns after the title ignored")) << r.err;
  EXPECT_TRUE(Contains(r.err, "5 call numbers added, 1 already in the shelf list, 1 skipped")) << r.err;
  r = RunCli({"shelf", "list", store_.c_str()});
  EXPECT_EQ(r.out,
            "PR4034.P7 1990\tAusten, Jane\tPride and prejudice\n"
            "QA76.A1\tAnn\tOne\n"
            "QA76.B2\tB\xEF\xBF\xBDob\tTwo\n"
            "QA76.C3\tCy\tThree\n"
            "QA76.73.J38 S55 2010\tSmith, Al\tJava\n");
  r = RunCli({"shelf", "check", store_.c_str()});
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(ShelfCommands, CheckReportsNumbersUsedTwiceAndHeadingsOutOfOrder) {
  Fill();
  auto r = RunCli({"shelf", "check", store_.c_str()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Contains(r.err, "6 call numbers, 0 problems")) << r.err;

  r = RunCli({"shelf", "import", store_.c_str(), "-"},
             "PR4034 .E5 1985\tAusten, Jane\tEmma: a novel\n"       // a second work on Emma's number
             "PR4167 .A2 1990\tZola, Emile\tA misplaced card\n");  // before Brontë, files after her
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunCli({"shelf", "check", store_.c_str()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "used twice\tPR4034.E5 1985\tAusten, Jane / Emma\tAusten, Jane / Emma: a novel\n"
            "out of order\tPR4167.A2 1990\tZola, Emile\tbefore\tPR4167.J3 1990\tBront\xC3\xAB, Charlotte\n");
  EXPECT_TRUE(Contains(r.err, "8 call numbers, 2 problems")) << r.err;
}

TEST_F(ShelfCommands, WhatIsNoStoreIsReportedAndLeftAsItWas) {
  const std::string text = "PR4034 .P7 1990\tAusten, Jane\tPride and prejudice\n";
  const std::string notStore = dir_.Write("list.txt", text);
  const std::string input = dir_.Write("more.txt", "PR4034 .E5 1985\n");
  const std::string missingStore = dir_.File("missing.db"), missingText = dir_.File("missing.txt");
  const Case cases[] = {
      {{"shelf", "import", notStore.c_str(), input.c_str()}, 65, "is not a shelf list"},
      {{"shelf", "list", notStore.c_str()}, 65, "is not a shelf list"},
      {{"shelf", "check", notStore.c_str()}, 65, "is not a shelf list"},
      {{"shelf", "list", missingStore.c_str()}, 66, "cannot open the shelf list"},
      {{"shelf", "import", store_.c_str(), missingText.c_str()}, 66, "missing.txt"},
      {{"fit", "-l", notStore.c_str(), "--class", "PR4034", "Austen, Jane"}, 0, ""},  // a text file is a source
      {{"fit", "-l", missingStore.c_str(), "--class", "PR4034", "Austen, Jane"}, 66, "missing.db"},
      {{"shelf", "sweep", store_.c_str()}, 64, "unknown action 'sweep'"},
      {{"shelf", "import", "--field", "245", store_.c_str(), input.c_str()}, 64, "--field takes"},
      {{"shelf", "import", store_.c_str()}, 64, "import needs a store and one or more files"},
      {{"fit", "--class", "PR4034", "Austen, Jane"}, 64, "missing '--shelf-list SRC'"},
      {{"fit", "-l", input.c_str(), "Austen, Jane"}, 64, "missing '--class CLASS'"},
      {{"fit", "-l", input.c_str(), "--class", "PR4034"}, 64, "expected one or more headings"},
      {{"fit", "-l", input.c_str(), "--class", "XX", "Austen, Jane"}, 64, "'XX' is no LC class"},
      {{"fit", "-l", input.c_str(), "--class", "PR4034", "--timeout", "0", "A"}, 64, "--timeout takes"},
      // A catalogue address that is none: a usage error that says why.
      {{"fit", "-l", "z3950://127.0.0.1:notaport/db", "--class", "QA76", "A"}, 64, "'notaport' is no port: 1 to 65535"},
      {{"fit", "-l", "z3950://127.0.0.1:99999/db", "--class", "QA76", "A"}, 64, "'99999' is no port"},
      {{"fit", "-l", "z3950://:210/db", "--class", "QA76", "A"}, 64, "no host before the port"},
      {{"fit", "-l", "z3950://127.0.0.1:210", "--class", "QA76", "A"}, 64, "no database after the port"},
      {{"fit", "-l", "sru://127.0.0.1:210/my catalogue", "--class", "QA76", "A"}, 64, "it holds a space"},
      // A class or date that is none, each named.
      {{"fit", "-l", input.c_str(), "--class", "813.54 S355", "A"}, 64,
       "'813.54 S355' is no Dewey class ('S355' follows the class"},
      {{"fit", "-l", input.c_str(), "--class", "QA0", "A"}, 64, "'QA0' is no LC class (an LC class number is 1 or more)"},
      {{"fit", "-l", input.c_str(), "--class", "X1", "A"}, 64, "'X1' is no LC class (no LC class begins with X)"},
      {{"fit", "-l", input.c_str(), "--class", "IZ1", "A"}, 64, "'IZ1' is no LC class (no LC class begins with I)"},
      {{"fit", "-l", input.c_str(), "--class", "PR4034", "--date", "abc", "A"}, 64, "not 'abc'"},
      {{"fit", "-l", input.c_str(), "--class", "PR4034", "--date", "19999", "A"}, 64, "not '19999'"},
      {{"fit", "-l", input.c_str(), "--class", "PR4034", "--date", "0", "A"}, 64, "not '0'"},
  };
  ExpectOutcomes(cases);
  EXPECT_EQ(testing::Slurp(notStore), text);
  EXPECT_FALSE(std::filesystem::exists(store_)) << "a failed import made a store";
}

// The headings of one call are fitted as a run: each gets a number of its
// own, in heading order; where only a Cutter longer than a cataloguer
// writes fits, no room is said with the neighbours.
TEST_F(ShelfCommands, TheHeadingsOfOneCallGetNumbersOfTheirOwn) {
  const std::string list = dir_.Write("list.txt", "QA76 .S5\tSmith\nQA76 .S8\tSmyth\n");
  auto r = RunCli({"fit", "-l", list.c_str(), "--class", "QA76", "Smithe", "Smithf", "Smithg"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> numbers;
  for (const auto& row : testing::TsvRows(r.out)) {
    if (!row.empty() && !row[0].empty()) numbers.push_back(row[0]);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"QA76.S65", "QA76.S7", "QA76.S75"})) << r.out;

  const std::string tight = dir_.Write("tight.txt", "QA76 .S5\tSmith\nQA76 .S50001\tSmyth\n");
  r = RunCli({"fit", "-l", tight.c_str(), "--class", "QA76", "Smithe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "'Smithe': no room under S between QA76.S5 (Smith) and QA76.S50001 (Smyth)")) << r.err;
}

TEST_F(ShelfCommands, FitPrintsEachProposalWithItsNeighbours) {
  Fill();
  auto r = RunCli({"fit", "-l", store_.c_str(), "--class", "PR4034", "--title", "Sense and sensibility", "--date",
                   "2001", "Austen, Jane", "!!!"});
  EXPECT_EQ(r.status, 1) << r.err;  // the second heading files under nothing
  EXPECT_EQ(r.out,
            "PR4034.S4 2001\ttable\tAusten, Jane\n"
            "\tbefore\tPR4034.P7 1990\tAusten, Jane\tPride and prejudice\n"
            "\tafter\t(the end of the class)\n"
            "\tnote\tthe works under PR4034 are Cuttered by their titles\n");
  EXPECT_TRUE(Contains(r.err, "'!!!': the heading has no letter or digit to file under")) << r.err;

  // JSON: an edition of Emma, then a class that holds nothing yet.
  r = RunCli({"fit", "-l", store_.c_str(), "--class", "PR4034", "--json", "--title", "Emma", "--date", "1985",
              "Austen, Jane"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"heading\":\"Austen, Jane\",\"call_number\":\"PR4034.E5 1985b\",\"cutter\":\".E5\","
            "\"basis\":\"edition\",\"before\":{\"call_number\":\"PR4034.E5 1985\",\"heading\":\"Austen, Jane\","
            "\"title\":\"Emma\"},\"after\":{\"call_number\":\"PR4034.P7 1990\",\"heading\":\"Austen, Jane\","
            "\"title\":\"Pride and prejudice\"},\"notes\":[]}\n");
  r = RunCli({"fit", "-l", store_.c_str(), "--class", "PR9999", "--json", "Zola, \xC3\x89mile"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"heading\":\"Zola, \xC3\x89mile\",\"call_number\":\"PR9999.Z65\",\"cutter\":\".Z65\","
            "\"basis\":\"table\",\"before\":null,\"after\":null,\"notes\":[]}\n");
}

TEST_F(ShelfCommands, FitADeweyClassFromATextFileWithTheFourFigureTable) {
  const std::string index = dir_.Write("CUT4FIG.IDX", testing::kExampleIndex);
  const std::string list = dir_.Write("dewey.txt", "823.7 B167b\tBaker, Ann\tBlue days\n823.7 B285\tBarton, Sue\tHouses\n");
  auto r = RunCli({"fit", "-l", list.c_str(), "--class", "823.7", "-i", index.c_str(), "--title", "Ashes",
                   "Baker, Ann", "Barnes, Tim"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "823.7 B167a\tauthor\tBaker, Ann\n"
            "\tbefore\t(the start of the class)\n"
            "\tafter\t823.7 B167b\tBaker, Ann\tBlue days\n"
            "823.7 B261a\ttable\tBarnes, Tim\n"
            "\tbefore\t823.7 B167b\tBaker, Ann\tBlue days\n"
            "\tafter\t823.7 B285\tBarton, Sue\tHouses\n");
  // Without a table file the Dewey class cannot be fitted, and says why.
  r = RunCli({"fit", "-l", list.c_str(), "--class", "823.7", "-i", dir_.File("none.idx").c_str(), "Baker, Ann"});
  EXPECT_EQ(r.status, 66);
  EXPECT_TRUE(Contains(r.err, "none.idx")) << r.err;
}

// A record for a new book: an LC class in 050 with no Cutter yet.
std::string NewBook(const char* heading, const char* title, const char* year, const char* tag = "100",
                    const char* cls = "PR4034") {
  return MakeRecord({{"050", std::string("00$a") + cls}, {tag, std::string("1 $a") + heading},
                     {"245", std::string("10$a") + title}, {"260", std::string("  $c") + year}},
                    'a');
}

// Two batches that update one store at once: the second waits for the
// first, and no call number goes to two works.
TEST_F(ShelfCommands, TwoBatchesAtOnceNeverGiveOneNumberTwice) {
  Fill();
  // The same surnames in both, other given names: the table gives both
  // batches the same numbers, which only one of them may have.
  std::string batchA, batchB;
  for (int i = 0; i < 60; ++i) {
    const std::string surname = std::string(1, static_cast<char>('A' + i % 26)) + static_cast<char>('a' + i / 26) + "lder";
    batchA += NewBook((surname + ", Ann").c_str(), "Works", "2001", "100", "QA76.73");
    batchB += NewBook((surname + ", Bob").c_str(), "Works", "2001", "100", "QA76.73");
  }
  const std::string a = dir_.Write("a.mrc", batchA), b = dir_.Write("b.mrc", batchB);
  const std::string outA = dir_.File("outa.mrc"), outB = dir_.File("outb.mrc");
  testing::CliOutcome ra, rb;
  std::thread first([&] {
    ra = RunCli({"marc", "--table", "lc", "--call-number", "-l", store_.c_str(), "--update-shelf-list", "-o",
                 outA.c_str(), a.c_str()});
  });
  rb = RunCli({"marc", "--table", "lc", "--call-number", "-l", store_.c_str(), "--update-shelf-list", "-o",
               outB.c_str(), b.c_str()});
  first.join();
  ASSERT_EQ(ra.status, 0) << ra.err;
  ASSERT_EQ(rb.status, 0) << rb.err;
  const auto r = RunCli({"shelf", "list", store_.c_str(), "--class", "QA76.73"});
  std::map<std::string, std::string> workOf;  // call number -> heading and title
  std::size_t rows = 0;
  for (const auto& row : testing::TsvRows(r.out)) {
    if (row.size() < 3) continue;
    ++rows;
    const auto [at, fresh] = workOf.emplace(row[0], row[1] + " / " + row[2]);
    EXPECT_TRUE(fresh || at->second == row[1] + " / " + row[2]) << row[0] << " is given to two works";
  }
  EXPECT_EQ(rows, 121u) << r.out;  // Kernighan's, and each batch's works
}

TEST_F(ShelfCommands, MarcFitsEachRecordIntoTheShelfAndTheRunBeforeIt) {
  Fill();
  const std::string records = dir_.Write("new.mrc", NewBook("Austen, Jane", "Persuasion", "2001") +
                                                        NewBook("Austen, Jane", "Emma", "1985") +
                                                        NewBook("Kafka, Franz", "The trial", "1990", "100", "PT2621") +
                                                        NewBook("Kafka, Franz", "Amerika", "1990", "100", "PT2621") +
                                                        NewBook("Kafka, Franz", "The castle", "1990", "100", "PT2621") +
                                                        MakeRecord({{"100", "1 $aNo class, Ann"}}, 'a'));
  const std::string out = dir_.File("out.mrc");
  auto r = RunCli({"marc", "--table", "lc", "--call-number", "--date", "-l", store_.c_str(), "--update-shelf-list",
                   "-o", out.c_str(), records.c_str()});
  EXPECT_EQ(r.status, 1) << r.err;  // the record without a class
  const auto rows = testing::TsvRows(r.out);
  ASSERT_EQ(rows.size(), 7u) << r.out;
  ASSERT_EQ(rows[0][8], "call_number");
  ASSERT_EQ(rows[0][9], "basis");
  const std::vector<std::vector<std::string>> expected = {
      {"PR4034.P4 2001", "table", "ok"},     // Austen's works by title: Persuasion before Pride and prejudice
      {"PR4034.E5 1985b", "edition", "ok"},  // Emma again, the same year
      {"PT2621.K34 1990", "table", "ok"},
      {"PT2621.K335 1990", "author", "ok"},  // Amerika: before The trial, next to it
      {"PT2621.K337 1990", "author", "ok"},  // The castle: between Amerika and The trial
      {"", "", "no-class"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((std::vector<std::string>{rows[i + 1][8], rows[i + 1][9], rows[i + 1][10]}), expected[i]) << r.out;
  }
  EXPECT_TRUE(Contains(r.err, "5 call numbers added to the shelf list")) << r.err;
  // The records carry their numbers, and the store has them in shelf order.
  EXPECT_TRUE(Contains(testing::Slurp(out), "  \x1F" "aPT2621\x1F" "b.K337 1990\x1E")) << testing::Slurp(out);
  r = RunCli({"shelf", "list", store_.c_str(), "--class", "PR4034"});
  EXPECT_EQ(r.out,
            "PR4034.E5 1985\tAusten, Jane\tEmma\n"
            "PR4034.E5 1985b\tAusten, Jane\tEmma\n"
            "PR4034.P4 2001\tAusten, Jane\tPersuasion\n"
            "PR4034.P7 1990\tAusten, Jane\tPride and prejudice\n");

  // Without -o and --update-shelf-list, the report alone, against a file:
  // the same run gives the same numbers and leaves the store alone.
  const std::string before = testing::Slurp(store_);
  const std::string list = dir_.Write("list2.txt", "PR4034 .E5 1985\tAusten, Jane\tEmma\n"
                                                   "PR4034 .P7 1990\tAusten, Jane\tPride and prejudice\n");
  r = RunCli({"marc", "--table", "lc", "--call-number", "--date", "-l", list.c_str(), "--json", records.c_str()});
  EXPECT_TRUE(Contains(r.out, "\"call_number\":\"PT2621.K337 1990\",\"basis\":\"author\",\"status\":\"ok\""))
      << r.out;
  EXPECT_EQ(testing::Slurp(store_), before);
}

TEST_F(ShelfCommands, MarcWithAShelfListRefusesWhatCannotWork) {
  const std::string records = dir_.Write("new.mrc", NewBook("Kafka, Franz", "The trial", "1990"));
  const std::string notStore = dir_.Write("list.txt", "PR4034 .E5 1985\tAusten, Jane\tEmma\n");
  const std::string out = dir_.File("out.mrc"), missing = dir_.File("missing.db");
  const Case cases[] = {
      {{"marc", "--table", "lc", "-l", store_.c_str(), records.c_str()}, 64, "--shelf-list goes with --call-number"},
      {{"marc", "--table", "lc", "--call-number", "--update-shelf-list", "-o", out.c_str(), records.c_str()},
       64, "--update-shelf-list needs --shelf-list STORE"},
      {{"marc", "--table", "lc", "--call-number", "-l", "z3950://127.0.0.1:9/Default", "--update-shelf-list", "-o",
        out.c_str(), records.c_str()},
       64, "not to a catalogue"},
      {{"marc", "--table", "lc", "--call-number", "-l", store_.c_str(), "--update-shelf-list", records.c_str()}, 64,
       "'-o OUT'"},
      {{"marc", "--table", "lc", "--call-number", "-l", "-", "-"}, 64, "standard input cannot be both"},
      {{"marc", "--table", "lc", "--call-number", "-l", missing.c_str(), records.c_str()}, 66, "missing.db"},
      {{"marc", "--table", "lc", "--call-number", "-l", notStore.c_str(), "--update-shelf-list", "-o", out.c_str(),
        records.c_str()},
       65, "is not a shelf list"},
  };
  ExpectOutcomes(cases);
  EXPECT_FALSE(std::filesystem::exists(out)) << "a refused run wrote its output";
  EXPECT_EQ(testing::Slurp(notStore), "PR4034 .E5 1985\tAusten, Jane\tEmma\n");
}

}  // namespace
}  // namespace shelfkey::cli
