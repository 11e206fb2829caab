// A MARC record in; its heading, filing key, Cutter number and outcome out:
// what every front end that reads records reports for each of them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "callnumber/call_number.h"
#include "catalog/heading_computer.h"
#include "marc/charset.h"
#include "marc/heading.h"
#include "marc/iso2709.h"
#include "shelfkey/cutter_number.h"
#include "shelfkey/decoded_table.h"

namespace shelfkey::catalog {

enum class RecordStatus {
  kOk,             // the record got its number
  kUnreadable,     // the record cannot be read (the reader says why)
  kNoHeading,      // no field to take the heading from
  kNoLatinLetter,  // the heading has nothing to file under (Greek, Cyrillic, CJK ...)
  kBadText,        // the heading holds bytes that cannot be decoded
  kNoClass,        // a call number was asked for, and the record has no class number to build it on
  kNoRoom,         // the call number cannot be fitted into the shelf list (the message says why)
  kBadEntry,       // the directory does not let the main entry be read: no number rather than a wrong one
  kNotWritten,     // the number could not be written into the record (the message says why)
};

// "ok", "unreadable", "no-heading", "no-latin-letter", "bad-text", "no-class",
// "no-room", "bad-entry", "not-written".
const char* StatusName(RecordStatus status);

struct RecordOutcome {
  // Where the record is.
  std::string file;  // empty for standard input
  std::uint64_t record = 0, offset = 0;
  // What it gave.
  std::string control;  // 001
  std::string tag;      // where the heading came from
  std::string heading, key, cutter;
  // With a call number asked for: the whole of it, and its two parts; the
  // title and date it was built with; and, fitted into a shelf list, the
  // basis of the fit ("table", "fitted", "author", "edition").
  std::string callNumber, classPart, itemPart, title, date, basis;
  RecordStatus status = RecordStatus::kOk;
  std::string message;  // warnings and the reason, "; " between them

  // Empties every text, keeping its room (a batch reuses one outcome).
  void Clear();
  // Adds to the message, after a "; ".
  void Say(const std::string& more);
};

// A whole call number: its class, the Cutter or author mark, the work mark
// of the title (Dewey), and the date.
//   LC     090 $a PR4034.P7 $b A97 1993
//   Dewey  092 $a 823.7 $b Au7p 1993
struct ComposedCallNumber {
  std::string classPart;  // $a
  std::string itemPart;   // $b: the Cutter or author mark, the work mark, the date
  std::string whole;      // as it stands on the spine
};

// Puts the call number together. cutter: the table's Cutter (".S23") or
// author mark ("S355"); workMark and date may be empty.
ComposedCallNumber Compose(callnumber::Classification scheme, const std::string& classPart, const std::string& cutter,
                           const std::string& workMark, const std::string& date);

// The year of publication: the first four digits of 264 $c (a publication
// statement first), else of 260 $c, else 008/07-10; nothing when none is
// there.
std::optional<std::string> RecordDate(const marc::Record& record);

class WorkMarks;

// What a run asks of each record.
struct CataloguingOptions {
  std::optional<marc::HeadingSource> heading;  // a field to take the heading from instead of the main entry
  bool workMark = false;    // append the title's work mark to the Cutter number
  bool callNumber = false;  // put the whole call number together (LC with the LC table, else Dewey)
  bool date = false;        // with the date of publication
};

// The choice of heading and the computation of its number (and call
// number), the same for every record of a run.
class RecordCataloguer {
 public:
  // table: the four-figure table's entries (null for LC).
  RecordCataloguer(const DecodedTable* table, CutterTable cutterTable, CataloguingOptions options);
  ~RecordCataloguer();
  RecordCataloguer(const RecordCataloguer&) = delete;
  RecordCataloguer& operator=(const RecordCataloguer&) = delete;

  // Fills in the outcome of a record that could be read.
  void Catalogue(const marc::Record& record, marc::Charset charset, RecordOutcome& out);

 private:
  void ComposeCallNumber(const marc::Record& record, marc::Charset charset, const std::string& title,
                         RecordOutcome& out);

  HeadingComputer computer_;
  CutterTable cutterTable_;
  CataloguingOptions options_;
  marc::TextDecoder decoder_;
  std::unique_ptr<WorkMarks> workMarks_;  // the marks given so far in the run
};

}  // namespace shelfkey::catalog
