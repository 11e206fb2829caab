// Spine labels: call numbers laid out on a sheet of labels and written as
// a PDF, one label each, across then down, page after page.
//
// Each call number is broken into lines (lines.h) and set as large as the
// style allows and its label holds: at the style's font size where it fits,
// else broken further where its scheme allows (QA76.73 into QA / 76.73, a
// Dewey class after a decimal digit), else smaller, down to the smallest
// size allowed. One that does not fit even then, or cannot be read, is
// reported, never cut: left out, or with TooBig::kShrink printed smaller
// than the smallest size and reported all the same.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "callnumber/call_number.h"
#include "labels/lines.h"
#include "labels/stock.h"

namespace shelfkey::labels {

struct Style {
  double fontSize = 10;     // points
  double minFontSize = 6;   // the smallest that a label may be set in
  double leading = 1.15;    // baseline to baseline, in font sizes
};

enum class TooBig { kLeaveOut, kShrink };

struct LabelOptions {
  LineOptions lines;
  Style style;
  int start = 1;  // the first label's place on the first sheet: 1 is top left, across then down
  TooBig tooBig = TooBig::kLeaveOut;
  std::optional<callnumber::Classification> scheme;  // else each call number's own
  std::vector<std::string> prefixes;         // callnumber's ReadPrefixes
  // Each label's edge drawn in light grey on every sheet: a trial print on
  // plain paper, held against the sheet of labels, shows that they line up.
  bool outlines = false;
};

struct LabelRequest {
  std::string callNumber;  // UTF-8
  std::string where;       // for the report: "line 3", "books.mrc: record 12"
};

struct Problem {
  std::string where, callNumber, message;
  bool printed = false;  // shrunk below the smallest size, but on the sheet
};

struct LabelRun {
  std::size_t labels = 0, pages = 0;
  std::vector<Problem> problems;
};

// The PDF of the labels of requests, in their order, on stock. kInvalidArgument
// when start is not a place on the sheet or the style is not one; a request
// that gives no label is a problem of run, not a failure. No requests, or
// none that gives a label: a PDF all the same, of one empty page.
shelfkey::Status MakeLabels(std::span<const LabelRequest> requests, const Stock& stock, const LabelOptions& options,
                            std::string& pdf, LabelRun& run);

}  // namespace shelfkey::labels
