// A library's shelf list: its call numbers in shelf order, each with the
// heading and title of its work, as the fitting of a new call number sees
// it. A store (SQLite), a MARC or text file read at once, a catalogue
// reached over the network: each answers the same three questions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "callnumber/call_number.h"

namespace shelfkey::shelflist {

struct ShelfEntry {
  std::string callNumber;  // in its usual form
  std::string sortKey;     // callnumber::SortKey
  callnumber::Classification scheme = callnumber::Classification::kLc;
  // The part before the author's Cutter or mark: 050 $a, or in a call number
  // read whole everything before its last Cutter (QA76.73.J38 of
  // QA76.73.J38 S55 2010).
  std::string classPart;
  std::string cutter;  // that Cutter or author mark, as written
  std::string heading, headingKey, title, titleKey;  // the keys: callnumber::FilingForm, TitleFilingForm
};

// The filing form that headings and titles are matched by: LC's, as
// written (capitals, digits, single spaces).
std::string MatchKey(std::string_view utf8);

// An entry from a call number and what it is the call number of. classPart
// may be given (050 $a); else it is everything before the last Cutter.
// titleWithArticle: the title as written, whose initial article does not
// file (from text); false for one without its nonfiling characters (MARC).
// kInvalidArgument when the text is no call number of the scheme.
shelfkey::Status MakeEntry(std::string_view callNumber, callnumber::Classification scheme, std::string_view heading,
                           std::string_view title, ShelfEntry& out, std::optional<std::string_view> classPart = {},
                           bool titleWithArticle = true);

// The least key after key: no key holds a NUL byte, so key and the byte 1
// come right after it, before any key that goes on from it.
inline std::string KeyJustAfter(std::string_view key) { return std::string(key) + '\x01'; }

// The least key after every key that begins with prefix (not empty): the
// prefix with its last byte one higher.
inline std::string KeyPastPrefix(std::string_view prefix) {
  std::string past(prefix);
  past.back() = static_cast<char>(static_cast<unsigned char>(past.back()) + 1);
  return past;
}

// The stretch of keys that the call numbers of one class take: from the
// class's own key (itself included) up to the first key that is no longer
// that class.
struct KeyRange {
  std::string low, high;
  std::string classPart;  // the class in words, for sources that are asked in words (a catalogue)
  bool Holds(std::string_view key) const { return key >= low && key < high; }
};

// The range of a class ("QA76.73", "QA76.73.J38", "823.7"), with the class
// in its usual form. kInvalidArgument when it is no class of the scheme.
shelfkey::Status ClassRange(std::string_view classText, callnumber::Classification scheme, KeyRange& range,
                            std::string& classPart);
// The same for a class already read.
void ClassRange(const callnumber::CallNumber& cls, KeyRange& range, std::string& classPart);

// Ok when the text is a class of the scheme; else kInvalidArgument saying
// so, as every front end says it: "'QA' is no LC class (why)".
shelfkey::Status CheckClass(std::string_view classText, callnumber::Classification scheme);

class ShelfList {
 public:
  virtual ~ShelfList() = default;
  // The entry with the greatest key below key, within range; none when there
  // is none. In both, key may be the sort key of the entry in out.
  virtual shelfkey::Status Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) = 0;
  // The entry with the least key at or above key, within range.
  virtual shelfkey::Status AtOrAfter(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) = 0;
  // Each entry of a heading (by its match key) within range, in no
  // particular order, seen where it is held (an author may have thousands).
  using Visit = std::function<void(const ShelfEntry&)>;
  virtual shelfkey::Status ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) = 0;

  // A run of questions that should see one state of the list (a fit and its
  // neighbours, a batch of fits): a store holds one read of itself from
  // BeginReading to EndReading, which lets a program that writes it go on.
  // Lists held in memory and catalogues need neither.
  virtual shelfkey::Status BeginReading() { return shelfkey::Status::Ok(); }
  virtual void EndReading() {}
  // Whether the list follows its source by itself (a store, a catalogue);
  // one read into memory from a file is stale once the file changes.
  virtual bool FollowsItsSource() const { return false; }
  // For a batch of fits that come back to the same classes: a view of this
  // list that keeps each class it has read (a store's); none where the list
  // gains nothing by it (one in memory already, a catalogue that keeps its
  // classes itself). The view reads this list, which must outlive it and
  // not change meanwhile.
  virtual std::unique_ptr<ShelfList> CachingClasses() { return nullptr; }
};

// A shelf list held in memory: a file read at once, the records of a run,
// what a catalogue gave.
class MemoryShelfList : public ShelfList {
 public:
  MemoryShelfList() = default;
  MemoryShelfList(MemoryShelfList&&) = default;  // the heading index keeps pointing into the moved entries
  MemoryShelfList& operator=(MemoryShelfList&&) = default;
  MemoryShelfList(const MemoryShelfList&) = delete;
  MemoryShelfList& operator=(const MemoryShelfList&) = delete;

  void Add(ShelfEntry entry);
  std::size_t size() const { return entries_.size(); }
  // In shelf order, equal call numbers in the order added.
  const std::multimap<std::string, ShelfEntry>& Entries() const { return entries_; }

  shelfkey::Status Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override;
  shelfkey::Status AtOrAfter(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override;
  shelfkey::Status ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) override;

 private:
  std::multimap<std::string, ShelfEntry> entries_;  // by key
  // By heading key, a zero byte and sort key: a heading's entries in a class together.
  std::multimap<std::string, std::multimap<std::string, ShelfEntry>::const_iterator> byHeading_;
};

// Two shelf lists seen as one: the library's, and the numbers that a run
// has given out so far, so that two new books by one author get
// neighbouring numbers and never the same one.
class CombinedShelfList : public ShelfList {
 public:
  CombinedShelfList(ShelfList& first, ShelfList& second) : first_(first), second_(second) {}

  shelfkey::Status Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override;
  shelfkey::Status AtOrAfter(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) override;
  shelfkey::Status ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) override;

 private:
  ShelfList& first_;
  ShelfList& second_;
};

}  // namespace shelfkey::shelflist
