// A label's lines set in its rectangle: the largest size from the style's
// down that they fit at, broken further where their scheme allows.
#pragma once

#include <string>
#include <vector>

#include "labels/labels.h"
#include "pdf_writer.h"

namespace shelfkey::labels {

struct SetLabel {
  double size = 0;
  std::vector<std::string> lines;
};

enum class Fit { kFits, kBelowSmallest, kTooBig };

// width and height: the room inside the label's padding. kBelowSmallest
// (set all the same) only when shrink; why says what does not fit at the
// smallest size.
Fit SetLines(const std::vector<Line>& lines, double width, double height, const Style& style, bool shrink,
             const TextMeasure& measure, SetLabel& out, std::string& why);

}  // namespace shelfkey::labels
