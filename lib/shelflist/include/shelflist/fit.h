// Fitting a new call number into a shelf list, so that the shelf stays in
// order and no two works share a call number:
//
//   edition  the same work (same heading, same title): its Cutter again, with
//            the date, and a work letter where that date is taken (1982b)
//   author   the same author's other work: LC, a Cutter next to the author's
//            (C468, C4685) in title order; Dewey, the author's mark with a
//            work mark of its own (p, pe)
//   table    the table's number, where it files between the neighbours that
//            the heading files between and nobody holds it
//   fitted   else the shortest digits between those neighbours, ending in 5
//            where it can, never in 0, in 1 (or 9 in an author mark) only
//            when nothing else fits
//
// Every proposal comes with the neighbours it stands between.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "callnumber/call_number.h"
#include "shelflist/shelf_list.h"

namespace shelfkey::shelflist {

struct FitRequest {
  callnumber::Scheme scheme = callnumber::Scheme::kLc;
  std::string classText;  // "QA76.73", "PR4034", "823.7"
  std::string heading;    // UTF-8
  std::string title;      // may be empty
  std::string date;       // may be empty
  // The table's Cutter: ".S23" (LC), or an author mark "S355", "Sco355".
  std::string tableCutter;
  bool corporate = false;  // a corporate body's editions of one year start at "a"
};

enum class Basis { kTable, kFitted, kAuthor, kEdition };
const char* BasisName(Basis basis);  // "table", "fitted", "author", "edition"

struct Neighbour {
  std::string callNumber, heading, title;
};

struct FitResult {
  std::string callNumber;  // the whole proposal
  std::string classPart;   // $a
  std::string itemPart;    // $b
  std::string cutter;      // the Cutter or author mark (with work mark) that was fitted
  Basis basis = Basis::kTable;
  std::optional<Neighbour> before, after;
  std::vector<std::string> notes;  // what the cataloguer should know: disorder, an ending in 1
};

// kInvalidArgument for a class or table Cutter that cannot be read or a
// heading with nothing to file under; a shelf list's own failure as it
// reports it.
cutter::Status Fit(ShelfList& shelf, const FitRequest& request, FitResult& out);

// The entry that Fit's proposal makes, for a run that fits one record after
// another (and for adding it to a store).
ShelfEntry EntryOf(const FitRequest& request, const FitResult& result);

// A proposal among the call numbers of its class: up to count of them
// before it and up to count from it on, in shelf order (what a window shows
// around it).
struct Surroundings {
  std::vector<ShelfEntry> before, after;
};
cutter::Status Around(ShelfList& shelf, const FitRequest& request, const FitResult& result, std::size_t count,
                      Surroundings& out);

}  // namespace shelfkey::shelflist
