#include "layout.h"

#include <cstdio>
#include <string_view>

namespace shelfkey::labels {
namespace {

// Sizes are tried half a point apart; below the smallest size allowed, no
// smaller than this.
constexpr double kStep = 0.5;
constexpr double kSmallestEver = 3;

std::string Points(double size) {
  char text[32];
  std::snprintf(text, sizeof text, "%g pt", size);
  return text;
}

// The lines at size, each too wide broken at the last of its breaks that
// leaves a first part that fits; false, with the line in tooWide, when one
// cannot be.
bool BreakToWidth(const std::vector<Line>& lines, double size, double width, const TextMeasure& measure,
                  std::vector<std::string>& out, std::string& tooWide) {
  out.clear();
  for (const Line& line : lines) {
    std::string_view rest = line.text;
    std::size_t offset = 0;  // of rest in line.text
    while (measure.Width(rest, size) > width) {
      std::size_t cut = 0;
      for (std::size_t b : line.breaks) {
        if (b > offset && b - offset < rest.size() && measure.Width(rest.substr(0, b - offset), size) <= width) {
          cut = b - offset;
        }
      }
      if (cut == 0) {
        tooWide = std::string(rest);
        return false;
      }
      out.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut);
      offset += cut;
    }
    out.emplace_back(rest);
  }
  return true;
}

double Height(std::size_t lines, double size, const Style& style, const TextMeasure& measure) {
  return size * (measure.Ascent() + measure.Descent() + style.leading * static_cast<double>(lines - 1));
}

}  // namespace

Fit SetLines(const std::vector<Line>& lines, double width, double height, const Style& style, bool shrink,
             const TextMeasure& measure, SetLabel& out, std::string& why) {
  std::vector<std::string> set;
  std::string tooWide;
  const auto fits = [&](double size) {
    tooWide.clear();
    if (!BreakToWidth(lines, size, width, measure, set, tooWide)) return false;
    if (Height(set.size(), size, style, measure) > height) return false;
    out.size = size;
    out.lines = std::move(set);
    return true;
  };
  // From the style's size down, the smallest allowed last.
  for (double size = style.fontSize; size > style.minFontSize + 1e-9; size -= kStep) {
    if (fits(size)) return Fit::kFits;
  }
  if (fits(style.minFontSize)) return Fit::kFits;

  // What keeps it off its label at the smallest size allowed.
  if (tooWide.empty()) {
    const double lineHeight = style.minFontSize * style.leading;
    const double room = (height - style.minFontSize * (measure.Ascent() + measure.Descent())) / lineHeight + 1;
    why = std::to_string(set.size()) + " lines do not fit the label at the smallest size, " +
          Points(style.minFontSize) + " (it holds " + std::to_string(room < 1 ? 0 : static_cast<int>(room)) + ")";
  } else {
    why = "'" + tooWide + "' is too wide for the label at the smallest size, " + Points(style.minFontSize);
  }
  if (shrink) {
    for (double size = style.minFontSize - kStep; size >= kSmallestEver - 1e-9; size -= kStep) {
      if (fits(size)) return Fit::kBelowSmallest;
    }
  }
  return Fit::kTooBig;
}

}  // namespace shelfkey::labels
