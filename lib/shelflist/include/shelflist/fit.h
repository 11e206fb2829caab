// Fitting a new call number into a shelf list, so that the shelf stays in
// order and no two works share a call number:
//
//   edition  the same work (same heading, same title): its call number again
//            (with any topical Cutter it stands under), with the date, and a
//            work letter where that date is taken (1982b)
//   author   the same author's other work, as the shelf holds the author's
//            works: one Cutter shared by several works takes the new one with
//            its date (N5430.M48 2007); else LC, a Cutter next to the
//            author's (C468, C4685) in title order; Dewey, the author's mark
//            with a work mark of its own (p, pe)
//   table    the table's number, where it files between the neighbours that
//            the heading files between and nobody holds it
//   fitted   else the shortest digits between those neighbours, ending in 5
//            where it can, never in 0, in 1 (or 9 in an author mark) only
//            when nothing else fits, and no longer than a cataloguer writes
//
// Each stored call number is read relative to the class asked: the Cutter
// right after the class is the heading's place. In the literature ranges
// that give each initial letter a class number (PS3537: S), an author keeps
// the number the shelf shows (PS3537.T3234) or a new one is made from the
// letters after the initial (Shaw: .H39), and the works under the author's
// number are Cuttered by their titles (Cannery row: C3), as short as keeps
// the titles in order, clear of the numbers kept for collected works,
// translations and criticism (A1-A6, Z459-Z999). Elsewhere in class P an
// author whose works on the shelf are Cuttered by title gets the same.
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
  callnumber::Classification scheme = callnumber::Classification::kLc;
  std::string classText;  // "QA76.73", "PR4034", "823.7"
  std::string heading;    // UTF-8
  std::string title;      // may be empty
  std::string date;       // may be empty
  // The table's Cutter: ".S23" (LC), or an author mark "S355", "Sco355".
  std::string tableCutter;
  bool corporate = false;  // a corporate body's editions of one year start at "a"
  // The title as written (typed, from a text file): its initial article is
  // skipped. False for a title that lost its nonfiling characters already
  // (245 by its second indicator).
  bool titleWithArticle = true;
};

enum class Basis { kTable, kFitted, kAuthor, kEdition };
const char* BasisName(Basis basis);  // "table", "fitted", "author", "edition"

struct Neighbour {
  std::string callNumber, heading, title;
};

struct FitResult {
  std::string callNumber;  // the whole proposal
  std::string classPart;   // $a: the class asked, or the author's number under it (PS3537.T3234)
  std::string itemPart;    // $b
  std::string cutter;      // the Cutter or author mark (with work mark) that was fitted
  Basis basis = Basis::kTable;
  std::optional<Neighbour> before, after;
  std::vector<std::string> notes;  // what the cataloguer should know: disorder, an ending in 1
};

// kInvalidArgument for a class, date or table Cutter that cannot be read, a
// heading with nothing to file under, or no room between the neighbours (the
// message names them); a shelf list's own failure as it reports it.
shelfkey::Status Fit(ShelfList& shelf, const FitRequest& request, FitResult& out);

// The entry that Fit's proposal makes, for a run that fits one record after
// another (and for adding it to a store).
ShelfEntry EntryOf(const FitRequest& request, const FitResult& result);

// A proposal among the call numbers of its class: up to count of them
// before it and up to count from it on, in shelf order (what a window shows
// around it).
struct Surroundings {
  std::vector<ShelfEntry> before, after;
};
shelfkey::Status Around(ShelfList& shelf, const FitRequest& request, const FitResult& result, std::size_t count,
                        Surroundings& out);

// How a call number near a proposal stands to the request: the author's own
// work (the same heading as it files), one that holds the table's number
// (the same bare Cutter in the same class), or another.
enum class NeighbourKind { kOther, kAuthor, kHoldsTableNumber };
class NeighbourMarker {
 public:
  NeighbourMarker(const FitRequest& request, const FitResult& result);
  NeighbourKind Of(const ShelfEntry& entry) const;

 private:
  std::string headingKey_, tableCutter_, classPart_;
};

}  // namespace shelfkey::shelflist
