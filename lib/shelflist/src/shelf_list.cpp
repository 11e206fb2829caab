/*
 * Builds shelf entries from raw call numbers, headings and titles, and finds their neighbours on
 * the shelf. MakeEntry normalises the call number through callnumber and derives its sort key,
 * class part, cutter and filing keys. ClassRange turns a class into a KeyRange of sort keys that
 * the lookups are bounded by. MemoryShelfList keeps entries ordered by sort key, with a second
 * index on heading key plus sort key. CombinedShelfList answers each lookup from two lists and
 * keeps the nearer result.
 */
#include "shelflist/shelf_list.h"

#include <algorithm>
#include <iterator>

#include "callnumber/rules.h"

namespace shelfkey::shelflist {
namespace {

// A heading or title without the punctuation that a record's field ends
// with before the next (ISBD's " /", " :", " ;", " =", a comma): "Austen,
// Jane," and "Pride and prejudice /" are stored as "Austen, Jane" and
// "Pride and prejudice", as the same work written otherwise is. A full stop
// stays: it may end an initial or an abbreviation.
std::string_view WithoutEndPunctuation(std::string_view text) {
  while (!text.empty()) {
    const char c = text.back();
    // "Smith, J.," ends as "Smith, J.", and the loop stops at the first character not in this set.
    if (c == ' ' || c == '/' || c == ':' || c == ';' || c == '=' || c == ',') {
      text.remove_suffix(1);
    } else {
      break;
    }
  }
  return text;
}

}  // namespace

std::string MatchKey(std::string_view utf8) { return callnumber::FilingForm(utf8); }

shelfkey::Status MakeEntry(std::string_view callNumber, callnumber::Classification scheme, std::string_view heading,
                           std::string_view title, ShelfEntry& out, std::optional<std::string_view> classPart,
                           bool titleWithArticle) {
  callnumber::CallNumber number;
  // On a parse failure out is not touched.
  if (shelfkey::Status read = callnumber::Parse(callNumber, scheme, number); !read.ok()) return read;
  out.scheme = scheme;
  out.callNumber = callnumber::Format(number);
  out.sortKey = callnumber::SortKey(number);
  // classElements is handed to AuthorCutter and then bounds the class part; left at the full
  // count, the class part is the whole call number.
  std::size_t classElements = number.elements.size();
  callnumber::CallNumber given;
  // A class part that fails to parse is ignored rather than failing the entry, and AuthorCutter
  // then gets nullptr.
  const bool hasClass = classPart && callnumber::Parse(*classPart, scheme, given).ok();
  const std::optional<std::size_t> cutter = callnumber::AuthorCutter(number, hasClass ? &given : nullptr, classElements);
  // No cutter found gives an empty string.
  out.cutter = cutter ? number.elements[*cutter].text : std::string();
  callnumber::CallNumber cls = number;
  cls.elements.resize(std::min(classElements, number.elements.size()));
  out.classPart = callnumber::Format(cls);
  out.heading.assign(WithoutEndPunctuation(heading));
  // Both filing keys are built from the text as given, not from the trimmed copy stored beside it.
  out.headingKey = MatchKey(heading);
  out.title.assign(WithoutEndPunctuation(title));
  out.titleKey = callnumber::TitleFilingForm(title, titleWithArticle);
  return shelfkey::Status::Ok();
}

shelfkey::Status ClassRange(std::string_view classText, callnumber::Classification scheme, KeyRange& range,
                            std::string& classPart) {
  callnumber::CallNumber cls;
  if (shelfkey::Status read = callnumber::ParseClass(classText, scheme, cls); !read.ok()) return read;
  ClassRange(cls, range, classPart);
  return shelfkey::Status::Ok();
}

shelfkey::Status CheckClass(std::string_view classText, callnumber::Classification scheme) {
  KeyRange range;
  std::string classPart;
  if (shelfkey::Status read = ClassRange(classText, scheme, range, classPart); !read.ok()) {
    // Any scheme other than kLc is named Dewey in the message.
    return shelfkey::Status::InvalidArgument("'" + std::string(classText) + "' is no " +
                                             (scheme == callnumber::Classification::kLc ? "LC" : "Dewey") + " class (" +
                                             read.message() + ")");
  }
  return shelfkey::Status::Ok();
}

void ClassRange(const callnumber::CallNumber& cls, KeyRange& range, std::string& classPart) {
  classPart = callnumber::Format(cls);
  range.classPart = classPart;
  // The class's own key is the low end, so an entry filed exactly at the class is inside the
  // range.
  range.low = callnumber::SortKey(cls);
  // Keys of the class are its own key, or its key and a space and more.
  range.high = KeyPastPrefix(range.low + ' ');
}

void MemoryShelfList::Add(ShelfEntry entry) {
  std::string key = entry.sortKey;
  // Copied before entry is moved; the NUL, lowest of bytes, keeps all keys of one heading together
  // and ordered by sort key, so heading "ab" never interleaves with "abc".
  std::string heading = entry.headingKey + '\0' + entry.sortKey;
  const auto at = entries_.emplace(std::move(key), std::move(entry));  // after the equal ones
  byHeading_.emplace(std::move(heading), at);
}

shelfkey::Status MemoryShelfList::Before(std::string_view key, const KeyRange& range, std::optional<ShelfEntry>& out) {
  // lower_bound finds the first key not below key, so its predecessor is the last key below it:
  // with "A", "B" and "C" and key "B", "A" is returned. If that one neighbour lies outside the
  // range, nothing is returned.
  auto at = entries_.lower_bound(std::string(key));  // key may point into out: read before out is set
  out.reset();
  if (at != entries_.begin() && range.Holds(std::prev(at)->first)) out = std::prev(at)->second;
  return shelfkey::Status::Ok();
}

shelfkey::Status MemoryShelfList::AtOrAfter(std::string_view key, const KeyRange& range,
                                            std::optional<ShelfEntry>& out) {
  auto at = entries_.lower_bound(std::string(key));
  out.reset();
  if (at != entries_.end() && range.Holds(at->first)) out = at->second;
  return shelfkey::Status::Ok();
}

shelfkey::Status MemoryShelfList::ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) {
  // Heading "h" scans from "h\0"+low up to, not including, "h\0"+high, visiting entries in
  // sort-key order.
  std::string from(headingKey), to(headingKey);
  from += '\0';
  from += range.low;
  to += '\0';
  to += range.high;
  for (auto at = byHeading_.lower_bound(from), end = byHeading_.lower_bound(to); at != end; ++at) each(at->second->second);
  return shelfkey::Status::Ok();
}

shelfkey::Status CombinedShelfList::Before(std::string_view key, const KeyRange& range,
                                           std::optional<ShelfEntry>& out) {
  std::optional<ShelfEntry> a, b;
  if (shelfkey::Status s = first_.Before(key, range, a); !s.ok()) return s;
  if (shelfkey::Status s = second_.Before(key, range, b); !s.ok()) return s;
  // The larger sort key is the nearer one below key; on a tie first_'s entry wins.
  out = !a ? std::move(b) : !b ? std::move(a) : (b->sortKey > a->sortKey ? std::move(b) : std::move(a));
  return shelfkey::Status::Ok();
}

shelfkey::Status CombinedShelfList::AtOrAfter(std::string_view key, const KeyRange& range,
                                              std::optional<ShelfEntry>& out) {
  std::optional<ShelfEntry> a, b;
  if (shelfkey::Status s = first_.AtOrAfter(key, range, a); !s.ok()) return s;
  if (shelfkey::Status s = second_.AtOrAfter(key, range, b); !s.ok()) return s;
  // The smaller sort key is the nearer one at or after key; on a tie first_'s entry wins.
  out = !a ? std::move(b) : !b ? std::move(a) : (b->sortKey < a->sortKey ? std::move(b) : std::move(a));
  return shelfkey::Status::Ok();
}

shelfkey::Status CombinedShelfList::ForHeading(std::string_view headingKey, const KeyRange& range, const Visit& each) {
  // All of first_'s matches are visited before any of second_'s, so the visits are not merged by
  // sort key, and a failure in first_ skips second_.
  if (shelfkey::Status s = first_.ForHeading(headingKey, range, each); !s.ok()) return s;
  return second_.ForHeading(headingKey, range, each);
}

}  // namespace shelfkey::shelflist
