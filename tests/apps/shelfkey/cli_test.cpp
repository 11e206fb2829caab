/*
 * Tests of the shelfkey command line, run through RunCli, which gives back the exit status, the
 * standard output and the standard error, and can be fed a standard input and a stream to write
 * to. Each test works in its own TempDir, writing table texts or index files into it, and checks
 * the status against the kExit constants and the messages in full or in part. The index tests
 * build an index file from tab-separated text, then check, dump and rebuild it. Other tests cover
 * cutter, key and sort, where a table is looked for, usage and help, and failing writes.
 */
#include "cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "example_index.h"
#include "other_user.h"
#include "run_cli.h"
#include "temp_dir.h"

namespace shelfkey::cli {
namespace {

using Outcome = testing::CliOutcome;
using testing::RunCli;
using testing::ReadBackAndClose;

using testing::Slurp;

// Eight entries, three of them (BA, BAR, BAT) with a group key in the third column. The comment
// line, the blank line and the closing CRLF must all be passed over, since the built file has to
// equal kExampleIndex byte for byte.
const char kExampleTsv[] =
    "# the worked example\n"
    "BA\t111\tBA\n"
    "BAKER\t167\n"
    "BALL\t182\n"
    "\n"
    "BAR\t229\tBAR\n"
    "BARNES\t261\n"
    "BARTON\t285\n"
    "BAT\t313\tBAT\n"
    "BAXTER\t355\r\n";

TEST(ShelfkeyTool, BuildsChecksAndDumpsIndexFiles) {
  testing::TempDir dir;
  const std::string tsv = dir.Write("example.tsv", kExampleTsv);
  const std::string idx = dir.File("CUT4FIG.IDX");
  Outcome r = RunCli({"index", "build", tsv.c_str(), "-o", idx.c_str()});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  // The built index must match the stored example exactly, so any change to the writer's layout
  // breaks this comparison.
  EXPECT_EQ(Slurp(idx), std::string(testing::kExampleIndex.begin(), testing::kExampleIndex.end()));

  r = RunCli({"index", "check", idx.c_str()});
  EXPECT_EQ(r.status, kExitOk);
  // The eight lines with a number, and the three group keys BA, BAR and BAT.
  EXPECT_NE(r.out.find("well formed: 8 entries in 3 groups"), std::string::npos) << r.out;

  // The dump builds the same file again, also from standard input.
  r = RunCli({"index", "dump", idx.c_str()});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string rebuilt = dir.File("again.idx");
  // "-" reads the table text from standard input, here the dump just printed; the rebuilt file
  // must equal the first, so dump and build undo each other.
  Outcome b = RunCli({"index", "build", "-", "--output", rebuilt.c_str()}, r.out);
  ASSERT_EQ(b.status, kExitOk) << b.err;
  EXPECT_EQ(Slurp(rebuilt), Slurp(idx));

  // Without group keys the writer chooses the groups.
  const std::string plain = dir.Write("plain.tsv", "ADAMS\t1\nBAKER\t2\nSMITH\t3\n");
  ASSERT_EQ(RunCli({"index", "build", plain.c_str(), "-o", rebuilt.c_str()}).status, kExitOk);
  // SMYTHE sorts after SMITH, the last entry, so it takes SMITH's number 3.
  EXPECT_EQ(RunCli({"cutter", "--index", rebuilt.c_str(), "Smythe"}).out, "Sm3\n");
}

TEST(ShelfkeyTool, BuildReportsBadTablesByLine) {
  testing::TempDir dir;
  const std::string idx = dir.File("out.idx");
  struct Case {
    const char* tsv;
    const char* message;
  } cases[] = {
      {"ADAMS\t1\nBAKER 2\n", ":2: expected ENTRY<TAB>NUMBER"},
      {"ADAMS\t1\nBAKER\t2x\n", ":2: table number '2x'"},
      {"ADAMS\t1\nBAKER\t4294967296\n", ":2: table number"},
      {"ADAMS\t1\n# note\nBAKER\t2\nABEL\t3\n", ":4: entry \"ABEL\" does not sort after \"BAKER\""},
      {"ADAMS\t1\nBaker\t2\n", ":2: entry \"Baker\" holds"},
      {"ADAMS\t1\nBAKER\t2\tBA\n", ":2: a group key appears"},
      {"ADAMS\t1\tA\nBAKER\t2\tBAKERS\n", ":2: group key \"BAKERS\" sorts after"},
      {"ADAMS\t1\tA\t0x80\n", ":1: lead byte '0x80'"},
      {"# nothing\n", "no entries"},
  };
  for (const Case& c : cases) {
    const std::string tsv = dir.Write("bad.tsv", c.tsv);
    const Outcome r = RunCli({"index", "build", tsv.c_str(), "-o", idx.c_str()});
    EXPECT_EQ(r.status, kExitDataError) << c.tsv;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // idx is never created by any of these runs, so a failed build leaves nothing at the output
    // path.
    EXPECT_FALSE(std::filesystem::exists(idx)) << "no file is written for " << c.tsv;
  }
  // An input that cannot be opened is kExitNoInput; an output whose folder does not exist is
  // kExitCantCreate.
  const Outcome missing = RunCli({"index", "build", dir.File("none.tsv").c_str(), "-o", idx.c_str()});
  EXPECT_EQ(missing.status, kExitNoInput);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
  const std::string good = dir.Write("good.tsv", "ADAMS\t1\n");
  const Outcome noFolder =
      RunCli({"index", "build", good.c_str(), "-o", dir.File("no/such/folder.idx").c_str()});
  EXPECT_EQ(noFolder.status, kExitCantCreate);
}

TEST(ShelfkeyTool, BuildNeverReplacesWhatIsNotAnIndexFile) {
  testing::TempDir dir;
  const std::string tsv = dir.Write("t.tsv", kExampleTsv);
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directory(dir.File("folder"));
  // Two character devices, a FIFO and a folder: each is refused before anything is written to it.
  for (const std::string& output : {std::string("/dev/null"), std::string("/dev/full"), fifo, dir.File("folder")}) {
    const Outcome r = RunCli({"index", "build", tsv.c_str(), "-o", output.c_str()});
    EXPECT_EQ(r.status, kExitCantCreate) << output;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  }
  // They are still what they were, so the failed builds did not replace them with regular files.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));

  // Its own input, by whatever name, is not an output.
  std::filesystem::create_symlink(tsv, dir.File("link.tsv"));
  // The input by its own path, through "./" and through a symbolic link: each counts as the file
  // being read.
  for (const std::string& output : {tsv, dir.File("./t.tsv"), dir.File("link.tsv")}) {
    const Outcome r = RunCli({"index", "build", tsv.c_str(), "-o", output.c_str()});
    EXPECT_EQ(r.status, kExitCantCreate) << output;
    EXPECT_NE(r.err.find("is the table text being read"), std::string::npos) << r.err;
  }
  // The refused builds left the table text as it was.
  EXPECT_EQ(Slurp(tsv), kExampleTsv);
}

TEST(ShelfkeyTool, BuildReplacesAnIndexKeepingItsModeOrSaysWhyNot) {
  testing::TempDir dir;
  const std::string tsv = dir.Write("t.tsv", kExampleTsv);
  const std::string idx = dir.Write("CUT4FIG.IDX", std::string("old"));
  // A read-only index must still be replaced, and must keep its 0444 mode afterwards.
  ASSERT_EQ(chmod(idx.c_str(), 0444), 0);
  ASSERT_EQ(RunCli({"index", "build", tsv.c_str(), "-o", idx.c_str()}).status, kExitOk);
  struct stat st {};
  ASSERT_EQ(stat(idx.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(Slurp(idx), std::string(testing::kExampleIndex.begin(), testing::kExampleIndex.end()));

  // In a folder that the user may not write, the existing file cannot be replaced.
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  EXPECT_TRUE(testing::AsUnprivilegedUser([&] {
    const Outcome r = RunCli({"index", "build", tsv.c_str(), "-o", idx.c_str()});
    return r.status == kExitCantCreate && r.err.find("cannot replace '" + idx + "': Permission denied") != std::string::npos;
  }));
  // Gives the folder back its write permission, so its files can be removed when the test ends.
  chmod(dir.path().c_str(), 0755);
}

TEST(ShelfkeyTool, FindsTheTableWhereTheLauncherLooks) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.File("data/cutter/tables"));
  std::filesystem::create_directories(dir.File("work"));
  const std::string user = dir.Write("data/cutter/tables/CUT4FIG.IDX", testing::kExampleIndex);
  // The old value is kept, so that the variable can be restored or unset at the end.
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string savedValue = saved ? saved : "";
  setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
  {
    testing::InFolder in(dir.File("work"));
    Outcome r = RunCli({"cutter", "Adams", "Scott"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // The example table gives Adams 111 and Scott 355; a table found under XDG_DATA_HOME is named
    // on standard error.
    EXPECT_EQ(r.out, "Ad111\nSco355\n");
    EXPECT_EQ(r.err, "shelfkey cutter: using the table index file '" + user + "'\n");
    // The current folder's table comes first, without a word.
    dir.Write("work/CUT4FIG.IDX", testing::kExampleIndex);
    // Now that work/ holds a copy, nothing is written to standard error.
    r = RunCli({"cutter", "Adams"});
    EXPECT_EQ(r.err, "");
    // In neither: the installed tables beside the program's folder (the
    // build tree's sample tables, beside bin/), named. (None anywhere, and
    // every place named: ShelfkeyFromTheBuildTreeFindsTheSampleTables.)
    r = RunCli({"cutter", "--table", "sanborn", "Adams"});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.err.find("using the table index file '"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("share/cutter/tables/CS4FIG.IDX'"), std::string::npos) << r.err;
  }
  // Puts XDG_DATA_HOME back as it was, or unsets it if it was unset, so later tests see the same
  // environment.
  if (saved) {
    setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

TEST(ShelfkeyTool, MessagesSayWhatIsWrong) {
  testing::TempDir dir;
  const std::string idx = dir.File("out.idx");
  // A byte order mark and a trailing tab are no part of an entry.
  const std::string bom = dir.Write("bom.tsv", std::string("\xEF\xBB\xBF" "ADAMS\t1\tA\t\nBAKER\t2\t\n"));
  Outcome r = RunCli({"index", "build", bom.c_str(), "-o", idx.c_str()});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // The dump shows ADAMS with its group key A and BAKER without a key: neither the byte order mark
  // nor a trailing tab was kept.
  EXPECT_NE(RunCli({"index", "dump", idx.c_str()}).out.find("\nADAMS\t1\tA\nBAKER\t2\n"), std::string::npos);
  // An empty table names no line.
  const std::string empty = dir.Write("empty.tsv", std::string());
  r = RunCli({"index", "build", empty.c_str(), "-o", idx.c_str()});
  EXPECT_EQ(r.err, "shelfkey index build: " + empty + ": the table has no entries\n");
  // Option words in any case.
  const std::string table = dir.Write("t.idx", testing::kExampleIndex);
  // "Sanborn" and "UTF-8" are accepted although written in other cases; the Sanborn table gives
  // S355 where the default gives Sco355.
  r = RunCli({"cutter", "--table", "Sanborn", "-e", "UTF-8", "-i", table.c_str(), "Scott"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, "S355\n");
  // A folder given as a file of headings, with the system's reason.
  r = RunCli({"cutter", "-i", table.c_str(), "-f", dir.path().c_str()});
  EXPECT_EQ(r.status, kExitNoInput);
  // The message ends with the system's text for reading a folder, and no output is given.
  EXPECT_EQ(r.err, "shelfkey cutter: cannot read '" + dir.path().string() + "': Is a directory\n");
  EXPECT_EQ(r.out, "");
  // Counts in the singular where there is one.
  const std::string one = dir.Write("one.tsv", std::string("ADAMS\t1\n"));
  ASSERT_EQ(RunCli({"index", "build", one.c_str(), "-o", idx.c_str()}).status, kExitOk);
  r = RunCli({"index", "check", idx.c_str()});
  // Both counts are in the singular when they are one.
  EXPECT_NE(r.out.find("well formed: 1 entry in 1 group, "), std::string::npos) << r.out;
  const std::string tiny = dir.Write("tiny.idx", std::string("x"));
  r = RunCli({"index", "check", tiny.c_str()});
  EXPECT_NE(r.err.find("the file has 1 byte,"), std::string::npos) << r.err;
}

TEST(ShelfkeyTool, CutterAndKey) {
  testing::TempDir dir;
  const std::string idx = dir.Write("t.idx", testing::kExampleIndex);
  Outcome r = RunCli({"cutter", "--index", idx.c_str(), "Adams", "Baker", "Scott", "1984"});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_EQ(r.out, "Ad111\nB167\nSco355\nA111\n");
  r = RunCli({"cutter", "--table=sanborn", "-i", idx.c_str(), "Adams", "Scott"});
  EXPECT_EQ(r.out, "A111\nS355\n");
  r = RunCli({"key", "Mc Donald", "Smith, John", ""});
  EXPECT_EQ(r.out, "MACDONALD\nSMITH JOHN\nA 0\n");
}

TEST(ShelfkeyTool, StopsOnMissingOrDamagedTablesBeforeAnyOutput) {
  testing::TempDir dir;
  Outcome r = RunCli({"cutter", "--index", dir.File("CUT4FIG.IDX").c_str(), "Adams"});
  EXPECT_EQ(r.status, kExitNoInput);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("CUT4FIG.IDX"), std::string::npos) << r.err;

  auto bytes = std::vector<unsigned char>(testing::kExampleIndex.begin(), testing::kExampleIndex.end());
  // Overwrites one byte of the example index; cutter, check and dump must all report it as damaged
  // and give kExitDataError.
  bytes[95] = 0xFC;
  const std::string damaged = dir.Write("d.idx", bytes);
  r = RunCli({"cutter", "--index", damaged.c_str(), "Adams"});
  EXPECT_EQ(r.status, kExitDataError);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("damaged: at byte offset 95"), std::string::npos) << r.err;
  EXPECT_EQ(RunCli({"index", "check", damaged.c_str()}).status, kExitDataError);
  EXPECT_EQ(RunCli({"index", "dump", damaged.c_str()}).status, kExitDataError);
}

// The LC table: Cutters with their full stop and without a table file, the
// LC filing form, and a heading with nothing to file under reported.
TEST(ShelfkeyTool, TheLcTableNeedsNoFile) {
  testing::TempDir dir;
  // Runs in an empty folder, so no table file is in the current folder for the LC table to need.
  testing::InFolder in(dir.path());
  // The third heading is Łódź in UTF-8; the heading "1984" gets .A15.
  Outcome r = RunCli({"cutter", "--table", "LC", "Sadron", "Schreiber, Hans", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "1984"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, ".S23\n.S37\n.L63\n.A15\n");
  EXPECT_EQ(r.err, "");
  // In --tsv mode the heading "--" keeps its row, with empty key and Cutter columns, and is
  // reported by line; the status is kExitSomeFailed while the other headings are still given.
  r = RunCli({"cutter", "--table", "lc", "--tsv"}, "Quinn\n--\nMcDonald\n");
  EXPECT_EQ(r.status, kExitSomeFailed);
  EXPECT_EQ(r.out, "Quinn\tQUINN\t.Q56\n--\t\t\nMcDonald\tMCDONALD\t.M33\n");
  EXPECT_EQ(r.err, "shelfkey cutter: line 2: the heading has no letter or digit to file under\n");
  // The filing forms: as written for LC, folded for the four-figure tables.
  EXPECT_EQ(RunCli({"key", "--table", "lc", "McDonald, St. John", "O'Brien"}).out, "MCDONALD ST JOHN\nOBRIEN\n");
  EXPECT_EQ(RunCli({"key", "McDonald"}).out, "MACDONALD\n");
  // The LC table takes no index file, so naming one is a usage error.
  r = RunCli({"cutter", "--table", "lc", "--index", "CUT4FIG.IDX", "Smith"});
  EXPECT_EQ(r.status, kExitUsage);
  EXPECT_NE(r.err.find("needs no --index"), std::string::npos) << r.err;
}

// shelfkey sort: shelf order, stable for equal call numbers, what is no
// call number at the end in input order and reported by its line.
TEST(ShelfkeyTool, SortPutsCallNumbersInShelfOrder) {
  // Mixed input: Dewey, LC, a line that is not a call number, a CRLF ending, an empty line, and a
  // last line without a newline.
  const std::string input =
      "QA76.73.J38 S55 2010\n"
      "PR4034.P7 1993b\r\n"
      "FIC Austen\n"
      "qa76.73 .j38 s55 2010\n"  // the same call number, written otherwise: stays after the first
      "PR4034.P7 1993\n"
      "\n"
      "QA76.5\n"
      "813.54 S355b\n"
      "B1";
  Outcome r = RunCli({"sort"}, input);
  // Two lines fail, so the status is kExitSomeFailed; the sorted output still holds every line.
  EXPECT_EQ(r.status, kExitSomeFailed);
  EXPECT_EQ(r.out,
            "813.54 S355b\nB1\nPR4034.P7 1993\nPR4034.P7 1993b\nQA76.5\nQA76.73.J38 S55 2010\n"
            "qa76.73 .j38 s55 2010\nFIC Austen\n\n");
  EXPECT_EQ(r.err,
            "shelfkey sort: line 3: no class number after 'FIC'\n"
            "shelfkey sort: line 6: no call number: it begins with neither a letter nor a digit\n");
  // One scheme only: a Dewey number is no LC call number.
  r = RunCli({"sort", "--scheme", "lc"}, "QA76\n813.54\nB1\n");
  // With only LC allowed, 813.54 fails and goes to the end with the other failures.
  EXPECT_EQ(r.out, "B1\nQA76\n813.54\n");
  EXPECT_NE(r.err.find("line 2: an LC call number begins with one to three class letters"), std::string::npos);
  // Keys, which sort(1) orders the same way.
  r = RunCli({"sort", "--key"}, "QA76.73.J38\nB1\n");
  EXPECT_EQ(r.status, kExitOk);
  // Each line is given as its key, a tab, and the line itself.
  EXPECT_EQ(r.out, "B 11\tB1\nQA 27673 3J38\tQA76.73.J38\n");
  // Files, named in the report where there are several.
  testing::TempDir dir;
  const std::string a = dir.Write("a.txt", std::string("QA77\nnonsense!\n"));
  const std::string b = dir.Write("b.txt", std::string("QA76\n"));
  r = RunCli({"sort", "-f", a.c_str(), "--file", b.c_str()});
  EXPECT_EQ(r.out, "QA76\nQA77\nnonsense!\n");
  // Only the failing line in a.txt is reported, by its file name and line number.
  EXPECT_EQ(r.err, "shelfkey sort: " + a + ":2: 'NONSENSE' has more than three class letters\n");
  // A library's prefixes group their call numbers after the others; a line
  // that is no call number has a key after every call number's.
  r = RunCli({"sort", "--prefix", "Juv,Media"},
             "REF 813.54 S355\nQA76.73 .J38\nJ 82 .A5\nnonsense!\nJUV PZ7 .S5\nRef QA1 .A1\nJ 813.54 S3\n"
             "Oversize QA76 .B2\n");
  // The lines are grouped by their prefix as the expected output shows, Dewey before LC within
  // each group, with the line that is not a call number last.
  EXPECT_EQ(r.out,
            "J 82 .A5\nQA76.73 .J38\nJ 813.54 S3\nJUV PZ7 .S5\nOversize QA76 .B2\nREF 813.54 S355\nRef QA1 .A1\n"
            "nonsense!\n");  // in each grouping Dewey first, as without a prefix
  r = RunCli({"sort", "--key"}, "nonsense!\nREF QA1\nB1\n??\n");
  // A prefixed call number's key starts with '|' and a failed line's with '~' and a ten-digit
  // count in input order; in ASCII both come after every digit and capital letter, so they sort
  // after plain call numbers.
  EXPECT_EQ(r.out, "B 11\tB1\n|REF QA 11\tREF QA1\n~0000000000\tnonsense!\n~0000000001\t??\n");
  // An empty name among the prefixes, an unknown scheme and a stray argument are usage errors; a
  // missing file is kExitNoInput.
  EXPECT_EQ(RunCli({"sort", "--prefix", "a,,b"}).status, kExitUsage);
  EXPECT_EQ(RunCli({"sort", "--scheme", "ddc"}).status, kExitUsage);
  EXPECT_EQ(RunCli({"sort", "QA76"}).status, kExitUsage);
  EXPECT_EQ(RunCli({"sort", "-f", "/no/such/file"}).status, kExitNoInput);
}

TEST(ShelfkeyTool, UsageErrorsAndHelp) {
  // Each of these argument lists is a usage error, which gives kExitUsage and a message on
  // standard error.
  const std::vector<std::vector<const char*>> usage = {
      {},
      {"frobnicate"},
      {"cutter", "--table", "dewey", "x"},
      {"cutter", "--encoding", "ebcdic", "x"},
      {"cutter", "--column", "0"},
      {"cutter", "--tsv", "--json", "x"},
      {"cutter", "--file", "a", "x"},
      {"cutter", "--index"},
      {"cutter", "--bogus", "x"},
      {"index"},
      {"index", "build", "a.tsv"},
      {"index", "burn", "x"},
      {"index", "check"},
  };
  for (const auto& args : usage) {
    const Outcome r = RunCli(args);
    EXPECT_EQ(r.status, kExitUsage) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(r.err.empty());
  }
  // Help goes to standard output with status 0, for the whole tool and for each command.
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"--help"}, {"cutter", "--help"}, {"key", "-h"}, {"index", "--help"}}) {
    const Outcome r = RunCli(args);
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_NE(r.out.find("Usage: shelfkey"), std::string::npos) << r.out;
  }
  EXPECT_EQ(RunCli({"--version"}).out, "shelfkey 1.10.6\n");
  // The usage names every command and every exit status; each command has
  // help of its own with the statuses it gives; all fit 80 columns.
  const std::string top = RunCli({"--help"}).out;
  // Each exit status must appear in the top-level help at the start of an indented line, followed
  // by a space.
  for (const shelfkey::ExitStatusMeaning& m : shelfkey::kExitStatusMeanings) {
    EXPECT_NE(top.find("\n  " + std::to_string(static_cast<int>(m.status)) + " "), std::string::npos) << m.meaning;
  }
  std::vector<std::string> helps = {top};
  for (const char* command : {"cutter", "key", "marc", "sort", "shelf", "fit", "labels", "index"}) {
    EXPECT_NE(top.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    const std::string own = RunCli({command, "--help"}).out;
    EXPECT_EQ(own.rfind(std::string("Usage: shelfkey ") + command, 0), 0u) << own;
    // Each command's own help lists its exit statuses, starting with 0.
    EXPECT_NE(own.find("\nExit status:\n  0   success\n"), std::string::npos) << own;
    helps.push_back(own);
  }
  // An action's --help is its command's.
  EXPECT_EQ(RunCli({"shelf", "import", "--help"}).out, RunCli({"shelf", "--help"}).out);
  // Every line of the top-level help and of each command's help must fit in 80 columns.
  for (const std::string& help : helps) {
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST(ShelfkeyTool, WriteErrorsAreReported) {
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"key", "Adams"}, {"--help"}, {"--version"}, {"cutter", "--help"}, {"index", "--help"}}) {
    // /dev/full is opened again for each run, so each run writes to a new stream; every write to
    // it fails with "No space left on device", which must give kExitIoError.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    const Outcome r = RunCli(args, "", full);
    std::fclose(full);
    EXPECT_EQ(r.status, kExitIoError) << args[0];
    EXPECT_NE(r.err.find("cannot write the output: No space left on device"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace shelfkey::cli
