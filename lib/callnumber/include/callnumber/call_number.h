// Call numbers of the Library of Congress Classification and of Dewey: read
// into their elements, written back, and turned into a byte-comparable key
// that orders them as they stand on the shelf.
//
//   LC     QA76.73.J38 S55 2010 v.2    class letters, class number, Cutters,
//                                      date, volume
//   Dewey  813.54 S355b 1990           class (three digits, then decimals),
//                                      author mark with its work mark, date
//
// Spacing, case and the full stop before a Cutter do not matter; Dewey's
// segmentation marks (/ and ') are ignored. A text that is not a call number
// of the scheme is reported, never guessed at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace shelfkey::callnumber {

enum class Classification { kLc, kDewey };

// One element after the class.
struct Element {
  enum class Kind {
    kNumber,       // a number or year: 2010, 1993b, 15th (where a Cutter could stand, or a date)
    kCutter,       // LC: .J38, S55, Pr81, T189pp; Dewey: the author mark S355b
    kDesignation,  // v.2, no.10, pt.1, c.2
  };
  Kind kind = Kind::kNumber;
  // kNumber: value and letter (1993b: 'b'; an ordinal's suffix is not kept).
  // kDesignation: label (v, no, pt, c ...) and value.
  std::uint64_t value = 0;
  std::string label;
  // kCutter: its letters (capitals), its digits, and what follows them (a
  // Dewey work mark, an old-style suffix); kNumber: its letter.
  std::string letters, digits, suffix;
  std::string text;  // as written, without a full stop before it
};

struct CallNumber {
  Classification scheme = Classification::kLc;
  std::string classLetters;  // LC, in capitals
  std::string classNumber;   // digits, with its decimal part after a "."; Dewey without segmentation marks
  std::vector<Element> elements;

  // The index of the first Cutter (LC) or the author mark (Dewey), if any.
  std::optional<std::size_t> FirstCutter() const;
};

// LC when the text begins with letters, Dewey when it begins with digits;
// nothing when it begins with neither.
std::optional<Classification> DetectClassification(std::string_view text);

// Reads a call number of the scheme. kInvalidArgument with a message that
// says what cannot be read (the class, or a part such as 'viedo/d'). out's
// storage is reused from call to call.
shelfkey::Status Parse(std::string_view text, Classification scheme, CallNumber& out);

// The call number in its usual form: "QA76.73.J38 S55 2010 v.2",
// "813.54 S355b 1990".
std::string Format(const CallNumber& number);

// Appends the call number's shelf-order key: two keys compare, byte by byte,
// as the call numbers stand on the shelf. Keys are printable ASCII (no tab,
// no line end), so that sort(1) in the C locale or a database index can
// order by them; Dewey keys begin with a digit and LC keys with a letter.
void AppendSortKey(const CallNumber& number, std::string& out);
std::string SortKey(const CallNumber& number);
// The same straight from the text, without the elements in between: what a
// sort of many lines uses. On failure out is as it was.
shelfkey::Status AppendSortKey(std::string_view text, Classification scheme, std::string& out);

// Shelf order: negative, zero or positive.
int Compare(const CallNumber& a, const CallNumber& b);

}  // namespace shelfkey::callnumber
