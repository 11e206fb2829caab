// The lines of a spine label: a call number one element to a line, top to
// bottom, as it is read on the spine.
//
//   LC     QA / 76.73 / .J38 / S55 / 2010 / v.2   (class letters, class
//          number, each Cutter (the first with its full stop), date, volume)
//   Dewey  364.1523 / 0973 / S355b / 1990          (the class, broken after a
//          number of decimal digits where the library chooses; the author
//          mark with its work mark; date; volume)
//   A library's prefix (REF, J, FIC, Oversize) on a line of its own above.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "callnumber/call_number.h"

namespace shelfkey::labels {

struct LineOptions {
  // LC: class letters and number on one line (QA76.73), broken between them
  // only where the line is too wide for the label.
  bool classOnOneLine = false;
  // Dewey: the decimal digits of the class a line (364.1523 / 0973); 0: the
  // class on one line, broken after a decimal digit only where it is too
  // wide for the label.
  int deweyDigits = 0;
};

// A line and the places where the scheme lets it be broken further, should
// it be too wide: each is where the second part would begin.
struct Line {
  std::string text;
  std::vector<std::size_t> breaks;
};

// The lines of a call number's label. scheme: else the call number's own
// (DetectClassification); prefixes: those that may stand before it (callnumber's
// ReadPrefixes). kInvalidArgument, saying why, when it is no call number of
// the scheme.
shelfkey::Status LabelLines(std::string_view text, std::optional<callnumber::Classification> scheme,
                            std::span<const std::string> prefixes, const LineOptions& options, std::vector<Line>& out);

}  // namespace shelfkey::labels
