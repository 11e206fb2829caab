// The fitting's rules on real shelves: the catalogue records of
// ../shared/realshelf (HathiTrust, MARC-in-JSON, gzip) as one library's shelf
// list, and real books taken off it and fitted back from their class (050
// $a), main entry, title and date. Each case names the rule that gives its
// number; where that is the library's own number, it says so. Skipped, with
// the reason, where the records are not here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "callnumber/call_number.h"
#include "callnumber/rules.h"
#include "catalog/record_outcome.h"
#include "marc/heading.h"
#include "marc/record_stream.h"
#include "shelfkey/lc_cutter.h"
#include "shelflist/fit.h"
#include "shelflist/sources.h"
#include "shared_data.h"

namespace shelfkey::shelflist {
namespace {

namespace fs = std::filesystem;

// The folder comes from testing::SharedFolder with SOURCE_DIR; an empty path means the records are
// not here, and the test skips on that at 82.
fs::path RealShelf() { return testing::SharedFolder("realshelf", SOURCE_DIR); }

// One record as the fitting sees it: its first shelf entry, the 050 $a text, the chosen heading
// with its title, the record's date, and whether the heading came from a 110 or 111 field.
struct Book {
  ShelfEntry entry;
  std::string classText, heading, title, date;
  bool corporate = false;
};

// Every record with an LC call number in 050, as the bench reads them.
std::vector<Book> ReadBooks(const fs::path& root) {
  std::vector<Book> books;
  marc::TextDecoder decoder;
  SourceOptions options;
  options.scheme = callnumber::Classification::kLc;
  // Each file is decompressed by a gzip child process and read through a pipe; when popen gives no
  // pipe that file is skipped and the other is still read.
  for (const char* name : {"zephir_short.json.gz", "zephir_upd_20220301.json.gz"}) {
    const std::string command = "gzip -dc '" + (root / name).string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) continue;
    // Up to 4096 bytes are read ahead so DetectFormat can tell the format. The same bytes go back
    // to OpenRecords with the pipe, so no record loses its start. The resize trims the buffer to
    // what fread got, so a short file gives a short start.
    std::string start(4096, '\0');
    start.resize(std::fread(start.data(), 1, start.size(), pipe.get()));
    auto records = marc::OpenRecords(marc::DetectFormat(start), pipe.get(), start, std::nullopt);
    for (marc::StreamRecord r; records->Next(r);) {
      // A stream record with no parsed record is passed over, and reading goes on with the next
      // one.
      if (r.record == nullptr) continue;
      const marc::Field* f050 = r.record->Find("050");
      const auto a = f050 != nullptr ? f050->Subfield('a') : std::nullopt;
      // Only records whose 050 has an $a are kept. EntriesOfRecord may still make no entry from
      // them, and those records are dropped at 60.
      if (!a) continue;
      std::vector<ShelfEntry> entries;
      std::string why;
      EntriesOfRecord(*r.record, r.charset, options, {"050"}, decoder, entries, why);
      if (entries.empty()) continue;
      std::size_t invalid = 0;
      Book b;
      // The raw $a is converted to UTF-8 from the record's charset; the count of invalid bytes is
      // not looked at. Trailing spaces and periods are then stripped, so "PR6068.I25." would
      // become "PR6068.I25".
      b.classText = decoder.ToUtf8(*a, r.charset, invalid);
      while (!b.classText.empty() && (b.classText.back() == ' ' || b.classText.back() == '.')) b.classText.pop_back();
      const marc::Heading heading = marc::ChooseHeading(*r.record, r.charset, decoder);
      // Only the first entry of the record stands for the book, and its callNumber is what the
      // cases match against.
      b.entry = entries.front();
      b.heading = heading.text;
      b.title = heading.title;
      b.date = catalog::RecordDate(*r.record).value_or("");
      b.corporate = heading.tag == "110" || heading.tag == "111";
      books.push_back(std::move(b));
    }
  }
  return books;
}

TEST(RealShelf, TheRulesOnRealCallNumbers) {
#ifdef _WIN32
  GTEST_SKIP() << "the real records are read through gzip, on Linux";
#else
  const fs::path root = RealShelf();
  if (root.empty()) GTEST_SKIP() << "../shared/realshelf is not here: the real records are not read";
  const std::vector<Book> books = ReadBooks(root);
  // More than 3000 books must be read, so an incomplete folder fails here as a whole instead of
  // case by case.
  ASSERT_GT(books.size(), 3000u);
  const struct {
    const char* real;      // the library's call number, taken off the shelf
    const char* proposal;  // what the rules give
    const char* rule;
  } cases[] = {
      {"PR6068.I25 S5", "PR6068.I25 S5 1972", "a title Cutter under the author's number, as short as keeps order"},
      {"PS3507.O726 P3 1926", "PS3507.O726 P3 1926", "a title Cutter under the author's number"},
      {"PS3505.U334 Z8", "PS3505.U334 Z7 1958", "criticism: Z5-Z999 by the critic's name, after Z64"},
      {"PS3568.E476345 D35 2000", "PS3568.E476345 D4 2000", "the author under another form of the name is no critic"},
      {"PQ2152.A32 S7", "PQ2152.A32 S7 1913", "a class of individual authors with a Cutter: by title"},
      {"PK3791.B188 K3 1968b", "PK3791.B188 K3 1968", "the same work (a uniform title and its part): an edition"},
      {"HB163.S6", "HB163.S6 1819", "the same work (a title with its other title information): an edition"},
      {"HA37.U54 1954", "HA37.U6 A6 1954", "the author's Cutter with title Cutters under it"},
      {"BX4700.F63 1922", "BX4700.F56 1922", "the heading's walk stops at a topical Cutter (F69, DePaola)"},
      {"PA1.A5", "PA1.A58 1967", "the heading's walk stops at a periodical in .A1-.A19"},
      {"QR181.Z5 1923", "QR181.Z55 1923", "one work of the author so far: a Cutter of its own, in title order"},
  };
  // Each case builds a fresh shelf from every other book, so the book is not on the shelf it is
  // fitted to. Only the first book with exactly that call number is taken off. A later record with
  // the same call number stays on the shelf, through the else branch once book is set.
  for (const auto& c : cases) {
    MemoryShelfList shelf;
    const Book* book = nullptr;
    for (const Book& b : books) {
      if (b.entry.callNumber == c.real && book == nullptr) {
        book = &b;  // off the shelf
      } else {
        shelf.Add(b.entry);
      }
    }
    // The case fails when no book carries the call number exactly as written in real.
    ASSERT_NE(book, nullptr) << c.real << " is not among the real records";
    FitRequest request;
    request.scheme = callnumber::Classification::kLc;
    request.classText = book->classText;
    request.heading = book->heading;
    request.title = book->title;
    request.date = book->date;
    request.corporate = book->corporate;
    request.titleWithArticle = false;
    // The table Cutter is worked out here from the filing form of the heading and handed to Fit.
    // The library's own Cutter is not passed in.
    request.tableCutter = lc::Cutter(callnumber::FilingForm(book->heading));
    FitResult result;
    const shelfkey::Status fitted = Fit(shelf, request, result);
    ASSERT_TRUE(fitted.ok()) << c.real << ": " << fitted.message();
    // A mismatch reports the real call number together with the rule that was to give the
    // proposal.
    EXPECT_EQ(result.callNumber, c.proposal) << c.real << " (" << c.rule << ")";
  }
#endif
}

}  // namespace
}  // namespace shelfkey::shelflist
